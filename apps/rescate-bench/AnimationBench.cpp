// One animation step of many characters (state machines, bone poses, events) against a plain
// loop that writes the same bones with one sampled key each.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/animation/Animator.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rescate::bench {
namespace {

// Builds the chain Hero > Hips > Spine_01 > RightArm and returns its root. BM_PlainBoneWrite finds
// the bones again by paths such as "Hips/Spine_01/RightArm", so a changed name or nesting here
// must be changed there too.
GameObject* Character(World& world) {
    GameObject* hero = world.CreateObject("Hero");
    GameObject* hips = world.CreateObject("Hips", hero);
    GameObject* s1 = world.CreateObject("Spine_01", hips);
    world.CreateObject("RightArm", s1);
    return hero;
}

void BM_AnimatorStep(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    auto* ctrl = world.assets().Get<AnimatorController>("animation/TestCharacter.json");
    std::vector<Animator*> all;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = Character(world)->AddComponent<Animator>();
        a->controller = ctrl;
        a->applyRootMotion = false;
        // Odd characters get Speed 1 and even ones 0, so the crowd does not run on one shared set
        // of parameters.
        a->SetFloat("Speed", (i % 2) ? 1.0f : 0.0f);
        a->SetLayerWeight("Arms", 1);
        a->SetBool("Aiming", true);
        all.push_back(a);
    }
    for (auto* a : all) a->Advance(0.5f);  // past the start-up transitions and event warnings
    // Read after the warm-up step, so only allocations of the measured steps enter
    // allocs_per_step.
    uint64_t before = AllocCount();
    for (auto _ : state)
        for (auto* a : all) a->Advance(1.0f / 60);
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Log::SetEcho(true);
}
BENCHMARK(BM_AnimatorStep)->Arg(16)->Arg(128);

void BM_PlainBoneWrite(benchmark::State& state) {
    World world;
    std::vector<Transform*> bones;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* hero = Character(world);
        // Three bones per character: Arg(16) fills the list with 48 transforms.
        for (const char* n : {"Hips", "Hips/Spine_01", "Hips/Spine_01/RightArm"}) bones.push_back(hero->transform().Find(n));
    }
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        // The fmod keeps the blend factor in [0, 1) however long the run lasts; the rotation is
        // worked out once per iteration and written to all bones.
        Quat q = math::Slerp(math::Identity, math::Euler(10, 0, 0), std::fmod(t, 1.0f));
        for (Transform* b : bones) b->SetLocalPositionAndRotation(Vec3(0, 1, 0), q);
    }
    // Counted in characters, not bones, so the rate compares directly with BM_AnimatorStep.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainBoneWrite)->Arg(16)->Arg(128);

}  // namespace
}  // namespace rescate::bench
