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
#include "platform/core/AssetDatabase.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "support/CountingNew.h"
#include "weapons/PrBullet.h"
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

// The log's ring writes a line into the room of the slot it takes, whether it still fills up
// after a clear or already overwrites its oldest lines; what it keeps reads as written.
TEST(CombatFrame, TheLogRingWritesWithoutTheHeapWarmOrFull) {
    struct Case {
        const char* name;
        size_t limit;
        bool clearFirst;  // a ring emptied since its lines were made
        int lines;        // written while counting
    };
    const Case cases[] = {
        {"warm after a clear", 8, true, 8},
        {"full, overwriting its oldest", 4, false, 11},
        {"a long session's ring", Log::kDefaultCaptureLimit, false, 300},
    };
    const size_t limit = Log::captureLimit();
    Log::SetEcho(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::ClearCapture();
        Log::SetCaptureLimit(c.limit);
        for (size_t i = 0; i < c.limit; ++i) Log::Info("Spawned Crate(Clone) #", std::to_string(i));
        if (c.clearFirst) Log::ClearCapture();
        const size_t droppedBefore = Log::dropped();
        // Lines as long as a chatty one gets, built before counting.
        std::vector<std::string> tails;
        for (int i = 0; i < c.lines; ++i) tails.push_back(std::string(static_cast<size_t>(10 + i * 7 % 90), 'a' + static_cast<char>(i % 26)));
        StartCountingAllocations();
        for (const std::string& t : tails) Log::Chatter("Weapon[ActiveWeapon] ", t);
        const int64_t allocations = StopCountingAllocations();
        EXPECT_EQ(allocations, 0);
        const std::vector<LogLine> kept = Log::Lines();
        const size_t held = std::min(c.limit, (c.clearFirst ? 0 : c.limit) + tails.size());
        ASSERT_EQ(kept.size(), held);
        for (size_t i = 0; i < std::min(held, tails.size()); ++i)
            EXPECT_EQ(kept[held - 1 - i].text, "Weapon[ActiveWeapon] " + tails[tails.size() - 1 - i]);
        EXPECT_EQ(Log::dropped() - droppedBefore, (c.clearFirst ? 0 : c.limit) + tails.size() - held);
    }
    Log::ClearCapture();
    Log::SetCaptureLimit(limit);
    Log::SetEcho(true);
}

// A grenade that went off goes back to its pool whole: the next one thrown is that clone, it
// goes off in its turn, and neither the throw nor the blast asks the heap for anything.
TEST(CombatFrame, AGrenadeFromThePoolGoesOffWithoutTheHeap) {
    Log::SetEcho(false);
    World world({.seed = 7});
    world.SetRunMode(true, true);
    GameObject* floor = world.CreateObject("Floor");
    floor->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    GameObject* templ = world.assets().Template("templates/projectiles/Grenade.json");
    ASSERT_NE(templ, nullptr);
    world.RunFrames(2);
    // Left on the floor to go off; true once it has.
    auto throwOne = [&](Ref<GameObject>& thrown) {
        thrown = world.Instantiate(*templ, Vec3(0, 0.3f, 0), math::Identity);
        for (int frame = 0; frame < 400 && thrown; ++frame) world.Step(1.0f / 60);
        return !thrown;
    };
    Ref<GameObject> first;
    ASSERT_TRUE(throwOne(first)) << "the first grenade went off";
    world.RunFrames(2);
    const size_t ready = world.PooledDormant(*templ);
    ASSERT_GE(ready, 1u) << "it came back to its pool";

    Ref<GameObject> second;
    StartCountingAllocations();
    const bool wentOff = throwOne(second);
    world.RunFrames(2);
    const int64_t allocations = StopCountingAllocations();
    Log::SetEcho(true);
    EXPECT_TRUE(wentOff) << "the pooled grenade went off too";
    EXPECT_EQ(world.PooledDormant(*templ), ready) << "and came back";
    EXPECT_NE(world.Find("Explosion(Clone)"), nullptr) << "its blast shows";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace rescate::test
