// A fight's frames ask the heap for nothing once its pools are warm: shots landing, blood and
// its pools on the floor, bullet holes, an enemy falling into a ragdoll and dropping its weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "character/PrCharacterRagdoll.h"
#include "enemies/PrEnemyAI.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "support/CountingNew.h"
#include "weapons/PrDecalCreator.h"

namespace rescate::test {
namespace {

struct Fight {
    int dead = 0;
    int ragdolls = 0;
    int hurt = 0;  // enemies below full health
};

Fight Look(World& world, std::vector<PrEnemyAI*>& ais) {
    ais.clear();
    world.FindObjectsOfType(ais);
    Fight f;
    for (PrEnemyAI* a : ais) {
        f.dead += a->dead ? 1 : 0;
        f.hurt += a->vitals.health < a->vitals.maxHealth ? 1 : 0;
        if (auto* r = a->GetComponent<PrCharacterRagdoll>()) f.ragdolls += r->active ? 1 : 0;
    }
    return f;
}

TEST(CombatFrame, AnEnemyShotDownIntoARagdollAllocatesNothingOnceThePoolsAreWarm) {
    // A long session's log ring is full: a new line reuses the storage of the oldest.
    const size_t limit = Log::captureLimit();
    Log::SetEcho(false);
    Log::ClearCapture();
    Log::SetCaptureLimit(64);
    for (int i = 0; i < 64; ++i) Log::Write(LogLevel::Info, std::string(240, 'x'), {});

    World world({.seed = 7});
    world.SetRunMode(true, true);
    ASSERT_TRUE(world.scenes().LoadSceneNow("Arena")) << world.scenes().lastError();
    std::vector<PrEnemyAI*> ais;
    ais.reserve(64);
    // The first kills warm what the fight uses: lists grown, meshes built, walls holding decals.
    Fight before;
    for (int frame = 0; frame < 1200 && before.dead < 2; ++frame) {
        world.Step(1.0f / 60);
        before = Look(world, ais);
    }
    ASSERT_EQ(before.dead, 2) << "the autopilot's first kills";
    // Walls and floors of a level played a while have held decals before: their lists of stuck
    // things have room. (A fresh surface's first decals grow its list: the one heap use left.)
    std::vector<GameObject*> surfaces;
    for (GameObject* go : world.objects())
        if (go && go->activeInHierarchy() && go->GetComponent<Collider>()) surfaces.push_back(go);
    for (GameObject* s : surfaces) {
        std::vector<GameObject*> marks;
        for (int i = 0; i < 64; ++i) marks.push_back(world.CreateObject("Mark", s));
        for (GameObject* m : marks) world.DestroyImmediate(m);
    }
    const int decalsBefore = PrDecalCreator::AliveDecals(world);

    StartCountingAllocations();
    Fight now = before;
    int decals = decalsBefore;
    for (int frame = 0; frame < 900 && now.dead < 3; ++frame) {
        world.Step(1.0f / 60);
        now = Look(world, ais);
        decals = std::max(decals, PrDecalCreator::AliveDecals(world));
    }
    const int64_t allocations = StopCountingAllocations();
    Log::SetCaptureLimit(limit);
    Log::SetEcho(true);

    ASSERT_EQ(now.dead, 3) << "another enemy fell while counting";
    EXPECT_GT(now.ragdolls, before.ragdolls);
    EXPECT_GT(decals, decalsBefore) << "blood pools or bullet holes were left";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace rescate::test
