// The engine core against the plain C++ it stands in for.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "AllocCounter.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate::bench {

// Its two methods do almost nothing, so what the benchmarks time is the way the call gets there:
// the world's update, a virtual call, a message by name or a direct call.
class Ticker : public Behaviour {
    RESCATE_CLASS(Ticker, Behaviour)
public:
    int ticks = 0;
    int hits = 0;
    void Update() override { ++ticks; }
    // Kept out of line so that BM_DirectCall pays for a real call; inlined, it would shrink to an
    // addition.
    [[gnu::noinline]] void ApplyDamage(int amount) { hits += amount; }
};
// The strings are the contract with the rest of the file: WriteTemplate writes "hits" as a key,
// and BM_SendMessage and Mover send "ApplyDamage".
RESCATE_REFLECT(Ticker) { r.field("hits", &Ticker::hits).message<&Ticker::ApplyDamage>("ApplyDamage"); }

// Two more behaviours on the message target that do not answer it.
class Bystander : public Behaviour {
    RESCATE_CLASS(Bystander, Behaviour)
public:
    int seen = 0;
    void OtherMessage() { ++seen; }
};
RESCATE_REFLECT(Bystander) { r.message<&Bystander::OtherMessage>("OtherMessage"); }

namespace {

void BM_UpdateDispatch(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("T")->AddComponent<Ticker>();
    world.Step(0);  // Start
    for (auto _ : state) world.Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// The baseline for BM_UpdateDispatch: the same number of Tickers, but the world is never stepped
// and Update is called through the base pointer.
void BM_PlainVirtualLoop(benchmark::State& state) {
    World world;
    std::vector<Behaviour*> plain;
    for (int i = 0; i < state.range(0); ++i) plain.push_back(world.CreateObject("T")->AddComponent<Ticker>());
    for (auto _ : state) {
        for (Behaviour* b : plain) b->Update();
        // Makes the compiler assume memory is read here, so the counter writes of one pass cannot
        // be dropped or merged with those of the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

// The one component that answers sits between two that do not, so delivery has to cope with both
// kinds. The Name is made before the loop, which leaves its construction out of the timing.
void BM_SendMessage(benchmark::State& state) {
    World world;
    GameObject* go = world.CreateObject("Target");
    go->AddComponent<Bystander>();
    go->AddComponent<Ticker>();
    go->AddComponent<Bystander>();
    const Name msg("ApplyDamage");
    for (auto _ : state) {
        go->SendMessage(msg, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SendMessage);

// Same object and components as in BM_SendMessage, so the two differ only in how ApplyDamage is
// reached.
void BM_DirectCall(benchmark::State& state) {
    World world;
    GameObject* go = world.CreateObject("Target");
    go->AddComponent<Bystander>();
    Ticker* t = go->AddComponent<Ticker>();
    go->AddComponent<Bystander>();
    for (auto _ : state) {
        t->ApplyDamage(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectCall);

std::string WriteTemplate() {
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("rescate-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "templates");
    // A character-sized tree: a root, 19 descendants, a behaviour on each and references inside.
    std::string children;
    // All 19 are direct children of the root, Bone0 with hits 0 up to Bone18 with hits 18; the
    // comma goes before every entry but the first, as JSON allows none at the end.
    for (int i = 0; i < 19; ++i) {
        if (i) children += ",";
        children += R"({"name": "Bone)" + std::to_string(i) + R"(", "position": [0, 0.1, 0], "behaviours": [{"type": "Ticker", "hits": )" +
                    std::to_string(i) + "}]}";
    }
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the caller loads it.
    std::ofstream(dir / "templates/t.json") << R"({"name": "Root", "behaviours": [{"type": "Ticker"}], "children": [)"
                                            << children << "]}";
    return dir.string();
}

void BM_InstantiateTemplate(benchmark::State& state) {
    std::string root = WriteTemplate();
    World world({root, 1});
    GameObject* tmpl = world.assets().Template("templates/t.json");
    if (!tmpl) {
        state.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* go = world.Instantiate(*tmpl, Vec3(0), math::Identity);
        benchmark::DoNotOptimize(go);
        // Destroying the copy inside the loop keeps the world from growing with the iterations;
        // the time reported is therefore for a copy made and removed.
        world.DestroyImmediate(go);
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_InstantiateTemplate);

// A steady frame of play: updates, messages, transforms, timers; counts heap allocations.
class Mover : public Behaviour {
    RESCATE_CLASS(Mover, Behaviour)
public:
    Ref<GameObject> target;
    void Update() override {
        transform().Translate(Vec3(0, 0, 0.01f));
        transform().Rotate(Vec3(0, 1, 0));
        // A target that resolves to null is skipped and the mover still moves.
        if (GameObject* t = target.get()) t->SendMessage(msg_, 1);
    }

private:
    // Made once per Mover, so Update does not build a Name from text each frame.
    const Name msg_{"ApplyDamage"};
};
}  // namespace
RESCATE_REFLECT(Mover) { r.field("target", &Mover::target); }
namespace {

// 500 movers all message the same target, and with one Ticker on each child and one on the target
// there are 501 of those.
void BM_SteadyFrame(benchmark::State& state) {
    World world;
    GameObject* target = world.CreateObject("Target");
    target->AddComponent<Ticker>();
    for (int i = 0; i < 500; ++i) {
        GameObject* parent = world.CreateObject("Mover");
        parent->AddComponent<Mover>()->target = target;
        world.CreateObject("Child", parent)->AddComponent<Ticker>();
    }
    for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);  // warm up: starts, list growth
    uint64_t before = AllocCount();
    for (auto _ : state) world.Step(1.0f / 60);
    // An average over the measured frames: 300 allocations in 100 frames give 3, and a single one
    // in 100 frames still shows as 0.01.
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame);

}  // namespace
}  // namespace rescate::bench
