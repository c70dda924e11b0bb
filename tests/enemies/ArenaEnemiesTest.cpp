// The Arena's enemies: on patrol at first, they hear a noise made by the player, come to check
// it and then fight; the companion follows; the lane attacker walks its path.
#include <gtest/gtest.h>

#include "character/CharacterInventoryLink.h"
#include "character/PrTopDownCharController.h"
#include "enemies/PrEnemyAI.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestInventory.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {
namespace {

using S = PrEnemyAI::AIState;

// Gives null both when the path finds no object and when the object has no PrEnemyAI, so callers
// can assert on one value.
PrEnemyAI* AI(World& w, const char* path) {
    GameObject* go = w.Find(path);
    return go ? go->GetComponent<PrEnemyAI>() : nullptr;
}

TEST(ArenaEnemies, PatrolHearTheNoiseCheckItAndFight) {
    Log::ClearCapture();
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Arena")) << world.scenes().lastError();
    world.RunFrames(60);
    PrGameSetup* setup = world.Find("Game")->GetComponent<PrGameSetup>();
    ASSERT_TRUE(setup && setup->ControllerOf(0));
    GameObject& soldier = setup->ControllerOf(0)->gameObject();
    // Only adds the test inventory if the soldier has none linked, so an existing one is not
    // doubled.
    if (!CharacterInventoryLink::On(soldier)) soldier.AddComponent<TestInventory>();
    const char* enemies[] = {"EnemyRifleman", "EnemyBrute", "EnemyPod"};
    for (const char* e : enemies) {
        PrEnemyAI* ai = AI(world, e);
        ASSERT_TRUE(ai) << e;
        EXPECT_EQ(ai->actualState, S::Patrol) << e;
        EXPECT_TRUE(ai->weapon) << e;
    }
    PrEnemyAI* mate = AI(world, "Companion");
    ASSERT_TRUE(mate);
    EXPECT_EQ(mate->closestFriend.get(), &soldier);
    PrEnemyAI* lane = AI(world, "EnemyLaneAttacker");
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->actualState, S::TowerDefensePath);
    // After the first 60 frames the index has already moved past the route's start.
    EXPECT_GE(lane->actualWaypoint, 1);

    // A shot's noise around the soldier, as its noise trigger grows when it fires.
    GameObject* noise = world.CreateObject("Player Noise Trigger", &soldier);
    noise->SetTag(Name("Noise"));
    noise->transform().SetPosition(soldier.transform().position() + Vec3(0, 1, 0));
    auto* sphere = noise->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(40);
    world.RunFrames(3);
    int checking = 0;
    // Each match adds 1 to the count. The pointers are not checked again here because the asserts
    // above already found all three enemies.
    for (const char* e : enemies) checking += AI(world, e)->actualState == S::CheckingSound;
    // Two of the three are enough, which leaves room for one to be in another state at this
    // moment.
    EXPECT_GE(checking, 2);
    // The noise goes before the fight is awaited, so it cannot keep calling the enemies during the
    // loop.
    world.DestroyImmediate(noise);
    bool fought = false;
    // Waits up to 1500 frames, 25 seconds at 60 a second, and stops at the first enemy that aims
    // or attacks. Enemies are looked up anew each frame, and a missing one is skipped.
    for (int f = 0; f < 60 * 25 && !fought; ++f) {
        world.RunFrames(1);
        for (const char* e : enemies)
            if (PrEnemyAI* ai = AI(world, e))
                fought = fought || ai->actualState == S::AimingPlayer || ai->actualState == S::Attacking;
    }
    EXPECT_TRUE(fought);
}

}  // namespace
}  // namespace rescate::test
