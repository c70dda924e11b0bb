#pragma once
// Small worlds for the enemy tests: a flat 80 x 80 m navigation mesh, players with a capsule on
// the player layer and a stand-in inventory, enemies with agent, capsule, body and animator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/PrEnemyAI.h"
#include "enemies/PrWaypointsRoute.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestInventory.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {

// Counts what reaches an object: "EnemyDead" from below, "SetExplosiveForce" on an effect.
class DeathProbe : public Behaviour {
    RESCATE_CLASS(DeathProbe, Behaviour)
public:
    int enemyDead = 0;
    int explosiveForces = 0;
    Vec3 blast{0};
    void EnemyDead() { ++enemyDead; }
    void SetExplosiveForce(Vec3 p) {
        ++explosiveForces;
        blast = p;
    }
};

class EnemyWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A player standing at `at` (tag "Player", layer PlayerCharacter, capsule 2 m tall).
    GameObject* Player(const Vec3& at, const char* name = "Player");
    // An enemy at `at` facing +z; `setup` runs before its creation step (as a spawner would).
    PrEnemyAI* Enemy(const Vec3& at, const std::function<void(PrEnemyAI&)>& setup = {}, const char* name = "Enemy");
    // A route object with one waypoint per point.
    PrWaypointsRoute* Route(const std::vector<Vec3>& points, float wait = 3);
    // A stored object (effect, reward) whose instances carry a DeathProbe.
    GameObject* Template(const char* name);
    // A weapon template ("Gun" with a muzzle and an "ArmIK" point) of the given kind.
    GameObject* WeaponTemplate(int type, float fireRate, int bullets = 10);
    // Gives the enemy a hand and the weapon template to be armed with at creation.
    void Arm(PrEnemyAI& ai, GameObject& weaponTemplate);
    // A wall that blocks sight (layer 14) and walking.
    GameObject* Wall(const Vec3& center, const Vec3& size);
    void Frames(int n) { world.RunFrames(n, frame); }

    float frame = 1.0f / 16.0f;  // exact in binary, so timers add up exactly
    World world;

private:
    std::vector<GameObject*> templates_;
};

}  // namespace rescate::test
