// Patrol routes, the tower-defence path, movement speeds, turning, the attack cone and melee.
#include "EnemyFixture.h"

#include "enemies/EnemyBodyLink.h"

namespace rescate::test {
namespace {

using S = PrEnemyAI::AIState;

// Metres apart on the ground plane (the agent stands on the mesh, a little above y = 0).
float Flat(const Vec3& a, const Vec3& b) { return math::Distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

// The name is also used as the test's suffix, so it must be unique and hold only characters
// GoogleTest accepts in a test name.
struct RouteCase {
    const char* name;
    bool pingPong;
    std::vector<int> visits;  // waypoints walked to, in order, after the starting one
};

class Routes : public EnemyWorld, public ::testing::WithParamInterface<RouteCase> {};

// Records each change of actualWaypoint and compares the list with the expected order. Both routes
// begin 1, 2; from there the loop jumps back to 0, while ping-pong returns through 1.
TEST_P(Routes, WaypointsAreVisitedInRouteOrder) {
    const RouteCase& c = GetParam();
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.waypointRoute = Route({{0, 0, 0}, {0, 0, 3}, {3, 0, 3}}, 0.2f);
        e.waypointPingPong = c.pingPong;
    });
    std::vector<int> seen;
    // No waypoint has index -1, so the index after the first frame is always recorded. The
    // expected lists start with 1 because the enemy stands on waypoint 0 and must already be
    // heading for the next one by then.
    int last = -1;
    // The frame limit keeps a stuck enemy from hanging the test; its short list then fails the
    // comparison.
    for (int f = 0; f < 2000 && seen.size() < c.visits.size(); ++f) {
        Frames(1);
        if (ai->actualWaypoint != last) {
            last = ai->actualWaypoint;
            seen.push_back(last);
        }
    }
    EXPECT_EQ(seen, c.visits) << c.name;
    EXPECT_EQ(ai->actualState, S::Patrol);
}

INSTANTIATE_TEST_SUITE_P(Enemy, Routes,
                         ::testing::Values(RouteCase{"loop", false, {1, 2, 0, 1, 2, 0}},
                                           RouteCase{"pingpong", true, {1, 2, 1, 0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a route SetWaypoints falls back to FriendlyFollow, and within three frames the enemy is
// on patrol again. Having nowhere to go it must stay in place, with the player 30 m behind it.
TEST_F(EnemyWorld, NoRouteAtCreationFollowsThenPatrols) {
    Player({0, 0, -30});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.actualState = PrEnemyAI::Patrol; });
    ai->SetWaypoints();
    EXPECT_EQ(ai->actualState, S::FriendlyFollow);
    const Vec3 start = ai->transform().position();
    Frames(3);
    EXPECT_EQ(ai->actualState, S::Patrol);
    EXPECT_LT(Flat(ai->transform().position(), start), 0.01f);
}

// The enemy walks the route first and then approaches the tower, staying in TowerDefensePath
// throughout; only towerDefenseStage tells the parts apart, and at 2 it holds its ground.
TEST_F(EnemyWorld, TowerDefenceWalksItsPathThenHoldsNearTheTarget) {
    GameObject* tower = world.CreateObject("Tower");
    tower->transform().SetPosition({20, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.towerDefenseAI = true;
        e.towerDefenseTarget = tower;
        e.waypointRoute = Route({{0, 0, 0}, {0, 0, 5}, {5, 0, 10}});
    });
    int maxIndex = 0;
    for (int f = 0; f < 1200 && ai->towerDefenseStage != 2; ++f) {
        Frames(1);
        maxIndex = std::max(maxIndex, ai->actualWaypoint);
        ASSERT_EQ(ai->actualState, S::TowerDefensePath);
    }
    EXPECT_EQ(maxIndex, 2);
    // The index stays on the last waypoint instead of wrapping to 0 as a patrol loop does.
    EXPECT_EQ(ai->actualWaypoint, 2);
    EXPECT_TRUE(ai->pathEnded);
    ASSERT_EQ(ai->towerDefenseStage, 2);
    // It stops once within 0.8 of the attack distance. The next check allows at most a metre of
    // overshoot, so it cannot have run on to the tower.
    EXPECT_LE(ai->playerActualDistance, 0.8f * ai->attackDistance);
    EXPECT_GT(ai->playerActualDistance, 0.8f * ai->attackDistance - 1.0f);
    const Vec3 held = ai->transform().position();
    EXPECT_EQ(ai->attackPos, held);
    Frames(30);
    EXPECT_LT(math::Distance(ai->transform().position(), held), 1e-3f);
}

// The tower is only 3 m away and the enemy is armed, so the missing route alone is what keeps it
// at stage 0. An untouched LastFireTimer shows that no attack was started.
TEST_F(EnemyWorld, TowerDefenceWithoutWaypointsNeitherWalksNorAttacks) {
    GameObject* tower = world.CreateObject("Tower");
    tower->transform().SetPosition({0, 0, 3});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.towerDefenseAI = true;
        e.towerDefenseTarget = tower;
        Arm(e, *WeaponTemplate(PrWeapon::Melee, 0.5f));
    });
    Frames(40);
    EXPECT_EQ(ai->towerDefenseStage, 0);
    EXPECT_EQ(ai->LastFireTimer, 0);
    EXPECT_LT(Flat(ai->transform().position(), {0, 0, 0}), 0.01f);
}

// A tower attacker's waypoint index comes from its data untouched; one outside its route used to
// be read past the end of the list.
class StrayWaypointIndex : public EnemyWorld, public ::testing::WithParamInterface<int> {};

// Apart from the index this is an ordinary tower attack, and it must end the same way: path ended,
// last waypoint, stage 2.
TEST_P(StrayWaypointIndex, TowerAttackerStillWalksItsRouteToTheTower) {
    GameObject* tower = world.CreateObject("Tower");
    tower->transform().SetPosition({10, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.towerDefenseAI = true;
        e.towerDefenseTarget = tower;
        e.waypointRoute = Route({{0, 0, 0}, {0, 0, 5}, {5, 0, 10}});
        e.actualWaypoint = GetParam();
    });
    bool changed = false;
    for (int f = 0; f < 1200 && ai->towerDefenseStage != 2; ++f) {
        Frames(1);
        changed = changed || ai->actualWaypoint != GetParam();
        // The stray value may stand until the enemy first updates it, so the range 0 to 2 is only
        // required once the index has changed.
        if (changed) {
            ASSERT_TRUE(ai->actualWaypoint >= 0 && ai->actualWaypoint <= 2) << ai->actualWaypoint;
        }
    }
    EXPECT_TRUE(ai->pathEnded);
    EXPECT_EQ(ai->actualWaypoint, 2);
    EXPECT_EQ(ai->towerDefenseStage, 2);
}

// One index below and one above the valid range 0 to 2.
INSTANTIATE_TEST_SUITE_P(Enemy, StrayWaypointIndex, ::testing::Values(-3, 5));

// A distance of 0 means there is no player: the enemy gets a route to patrol instead.
struct SpeedCase {
    S state;
    float distance;  // of the target, along +z
    float agentSpeed;
};

class AgentSpeeds : public EnemyWorld, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AgentSpeeds, WithoutRootMotionSpeedValuePlusPointEight) {
    const SpeedCase& c = GetParam();
    if (c.distance > 0) Player({0, 0, c.distance});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.useRootmotion = false;
        if (c.distance == 0) e.waypointRoute = Route({{0, 0, 0}, {0, 0, 10}});
    });
    Frames(2);
    // The speed depends on the state, so a wrong state stops the test here rather than showing up
    // as a puzzling speed.
    ASSERT_EQ(ai->actualState, c.state);
    EXPECT_NEAR(ai->agent->speed, c.agentSpeed, 1e-5f);
}

// Taking off the 0.8 leaves speed values of 1.0 for chasing, 0.75 for patrol and 0.3 for aiming.
INSTANTIATE_TEST_SUITE_P(Enemy, AgentSpeeds,
                         ::testing::Values(SpeedCase{S::ChasingPlayer, 18, 1.8f}, SpeedCase{S::Patrol, 0, 1.55f},
                                           SpeedCase{S::AimingPlayer, 12, 1.1f}));

// Freezing stops the body but not the decisions: the state still becomes AimingPlayer. The player
// stands 45 degrees off the enemy's forward, so a turn would be seen, and after thawing more than
// 30 of those degrees must be covered in 20 frames.
TEST_F(EnemyWorld, FrozenEnemyNeitherWalksNorTurns) {
    Player({10, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) {
        e.useRootmotion = false;
        e.vitals.temperature = 0;
        e.vitals.temperatureDamage = 0;
    });
    Frames(20);
    EXPECT_EQ(ai->actualState, S::AimingPlayer);
    EXPECT_LT(Flat(ai->transform().position(), {0, 0, 0}), 0.01f);
    EXPECT_LT(math::Angle(ai->transform().forward(), math::Forward), 0.01f);
    EXPECT_FALSE(ai->agent->updateRotation);
    // Thawed, it turns to the target.
    ai->vitals.temperature = 1;
    Frames(20);
    EXPECT_GT(math::Angle(ai->transform().forward(), math::Forward), 30.0f);
}

struct ConeCase {
    float yaw;  // degrees between the enemy's forward and its target
    bool attacks;
};

class AttackCone : public EnemyWorld, public ::testing::WithParamInterface<ConeCase> {};

// The state follows from the distance, so it is Attacking at each yaw, even 30 degrees off. The
// angle only decides whether an attack is started, which shows as a LastFireTimer above 0.
TEST_P(AttackCone, AttacksOnlyWithinTheAttackAngle) {
    Player({0, 0, 6});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.rotationSpeed = 0;  // keeps the angle while it attacks
        e.canAttack = false;  // the attack time is still taken
        Arm(e, *WeaponTemplate(PrWeapon::Melee, 0.1f));
    });
    ai->transform().SetRotation(math::Euler(0, GetParam().yaw, 0));
    Frames(4);
    ASSERT_EQ(ai->actualState, S::Attacking);
    EXPECT_EQ(ai->LastFireTimer > 0, GetParam().attacks) << GetParam().yaw;
}

// Both sides are tried close to the limit: 4 degrees still attacks and 5 no longer does.
INSTANTIATE_TEST_SUITE_P(Enemy, AttackCone,
                         ::testing::Values(ConeCase{0, true}, ConeCase{4, true}, ConeCase{-4, true}, ConeCase{5, false},
                                           ConeCase{-5, false}, ConeCase{30, false}));

// With random choice off, MeleeType must count through the three options and start over, and the
// weapon's rate of 1 must keep attacks at least a second apart.
TEST_F(EnemyWorld, MeleeAttacksCycleAtTheFireRate) {
    Player({0, 0, 3});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.chooseRandomMeleeAttack = false;
        e.meleeAttacksOptions = 3;
        e.attackDistance = 4;
        Arm(e, *WeaponTemplate(PrWeapon::Melee, 1.0f));
    });
    Frames(1);
    ASSERT_TRUE(ai->weapon);
    EXPECT_EQ(ai->FireRate, 1);
    EXPECT_EQ(ai->aimingDistance, 4);  // a melee enemy has no aiming band
    EXPECT_EQ(ai->weapon->MeleeRadius, 4);
    EXPECT_TRUE(ai->weapon->AIWeapon);
    EXPECT_EQ(ai->weapon->Player.get(), &ai->gameObject());
    EXPECT_EQ(ai->ArmIKTarget.get(), &ai->weapon->transform().Find("ArmIK")->gameObject());
    std::vector<int> types;
    std::vector<float> times;
    // The value after the first frame is the baseline, so only attacks made from here on are
    // counted.
    float last = ai->LastFireTimer;
    for (int f = 0; f < 200 && types.size() < 4; ++f) {
        Frames(1);
        // A changed LastFireTimer marks a new attack. MeleeType is read in the same frame, before
        // a later attack can replace it.
        if (ai->LastFireTimer != last) {
            last = ai->LastFireTimer;
            times.push_back(last);
            types.push_back(ai->enemyAnimator->GetInteger(Name("MeleeType")));
        }
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 1.0f);
}

TEST_F(EnemyWorld, HitDuringASwingBlocksSwingsUntilTheAnimationAllows) {
    Player({0, 0, 3});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) { Arm(e, *WeaponTemplate(PrWeapon::Melee, 1.0f)); });
    Frames(1);
    ASSERT_TRUE(ai->CharacterIKController);
    EXPECT_TRUE(EnemyBodyLink::ArmIKActive(*ai->CharacterIKController));
    // The hit takes effect inside the message call: with no frame stepped, attacking is already
    // blocked and the arm IK is off.
    ai->gameObject().SendMessage(Name("ApplyDamage"), 5);
    EXPECT_FALSE(ai->canAttack);
    EXPECT_FALSE(EnemyBodyLink::ArmIKActive(*ai->CharacterIKController));
    // Called directly to show that the swing itself refuses while canAttack is false, whatever the
    // state logic would do.
    ai->UseMeleeWeapon();
    EXPECT_FALSE(ai->enemyAnimator->GetTrigger(Name("MeleeAttack")));
    // The hit clip calls CanAttack near its end; no swing starts before.
    int frames = 0;
    for (; frames < 16 && !ai->canAttack; ++frames) {
        Frames(1);
        EXPECT_NE(ai->enemyAnimator->CurrentState(0), Name("Melee0"));
    }
    EXPECT_TRUE(ai->canAttack);
    EXPECT_TRUE(EnemyBodyLink::ArmIKActive(*ai->CharacterIKController));
    // The lower limit shows that the block lasted into the hit animation and was not lifted at
    // once.
    EXPECT_GE(frames, 5);
}

TEST_F(EnemyWorld, LastBulletStartsAReloadInsteadOfTheShootAnimation) {
    Player({0, 0, 6});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) { Arm(e, *WeaponTemplate(PrWeapon::Rifle, 0.25f, 1)); });
    Frames(1);
    ASSERT_TRUE(ai->weapon);
    // One bullet is left and clips remain, so this shot empties the weapon and a reload is
    // possible.
    ai->weapon->ActualBullets = 1;
    ai->weapon->ActualClips = 2;
    // Puts the last shot well in the past, so the fire rate cannot hold back the direct call
    // below.
    ai->LastFireTimer = -10;
    ai->ShootWeapon();
    EXPECT_TRUE(ai->weapon->Reloading);
    EXPECT_FALSE(ai->enemyAnimator->GetTrigger(Name("Shoot")));
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// The player stands off to one side and the lock points backwards, so aiming and the lock want
// clearly different directions.
TEST_F(EnemyWorld, LockedRotationHoldsAfterEveryFrameEvenWhenStopped) {
    Player({10, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) {
        e.lockRotation = true;
        e.lockedRotDir = Vec3(0, 180, 0);
    });
    Frames(10);  // aims at the player, but the lock wins after each frame
    EXPECT_LT(math::Angle(ai->transform().forward(), math::Back), 0.01f);
    ai->StopAllActivities();
    // Turned away from the lock first; otherwise the check would pass on the rotation left over
    // from the earlier frames. One frame must bring it back although all activities are stopped.
    ai->transform().SetRotation(math::Identity);
    Frames(1);
    EXPECT_LT(math::Angle(ai->transform().forward(), math::Back), 0.01f);
}

}  // namespace
}  // namespace rescate::test
