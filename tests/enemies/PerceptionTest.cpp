// Targets, the sight cone and rays, the distance bands and hearing.
#include "EnemyFixture.h"

namespace rescate::test {
namespace {

using S = PrEnemyAI::AIState;

struct BandCase {
    float distance;
    S expected;
};

class DistanceBands : public EnemyWorld, public ::testing::WithParamInterface<BandCase> {};

// standInPlace keeps the enemy from closing in, so the distance judged in the first frame is the
// one given. The player stands straight ahead, which leaves distance as the only thing that
// decides.
TEST_P(DistanceBands, VisibleTargetChoosesTheStateByDistance) {
    Player({0, 0, GetParam().distance});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    EXPECT_EQ(ai->actualState, GetParam().expected) << "at " << GetParam().distance << " m";
}

// Both sides of the attack limit are tried: 8 attacks, 8.01 only aims. 16 is past the aiming
// distance of 15, and 21 past the awareness of 20.
INSTANTIATE_TEST_SUITE_P(Enemy, DistanceBands,
                         ::testing::Values(BandCase{16, S::ChasingPlayer}, BandCase{10, S::AimingPlayer},
                                           BandCase{8, S::Attacking}, BandCase{8.01f, S::AimingPlayer},
                                           BandCase{21, S::Patrol}));

struct ConeCase {
    Vec3 at;
    S expected;
};

class SightCone : public EnemyWorld, public ::testing::WithParamInterface<ConeCase> {};

// lookAngle 90: a target exactly abeam is outside the cone.
TEST_P(SightCone, EdgeIsNotSeen) {
    Player(GetParam().at);
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    EXPECT_EQ(ai->actualState, GetParam().expected);
}

// These targets are about 10 m away, well inside awareness, so only the angle decides. Moving the
// player 0.3 m forward from abeam puts it about 88.3 degrees off the facing direction, just inside
// the limit.
INSTANTIATE_TEST_SUITE_P(Enemy, SightCone,
                         ::testing::Values(ConeCase{{10, 0, 0}, S::Patrol}, ConeCase{{-10, 0, 0}, S::Patrol},
                                           ConeCase{{10, 0, 0.3f}, S::AimingPlayer},
                                           ConeCase{{0, 0, -10}, S::Patrol}));

// Both players start at the same distance, the root of 45 or about 6.7 m, and a tie must not
// replace the first pick. After the move the second stands at about 5.4 m (the root of 29) and
// takes over.
TEST_F(EnemyWorld, EqualDistanceTargetsKeepTheFirstInTheList) {
    GameObject* first = Player({-3, 0, 6}, "First");
    GameObject* second = Player({3, 0, 6}, "Second");
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    ASSERT_EQ(ai->play.size(), 2u);
    EXPECT_EQ(ai->play[0].get(), first);
    EXPECT_EQ(ai->playerTransform.get(), first);
    // Strictly closer wins, from the distance left by the last pick.
    second->transform().SetPosition({2, 0, 5});
    Frames(1);
    EXPECT_EQ(ai->playerTransform.get(), second);
}

TEST_F(EnemyWorld, SightRayThatHitsNothingChangesNothing) {
    GameObject* player = Player({0, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    ASSERT_TRUE(ai->playerIsVisible);
    ASSERT_EQ(ai->actualState, S::AimingPlayer);
    // Off the sight layers: the next rays find nothing, so the last sighting holds.
    player->SetLayer(0);
    // Eight frames are half a second, long enough for several sight rays to fall due.
    Frames(8);
    EXPECT_TRUE(ai->playerIsVisible);
    EXPECT_EQ(ai->actualState, S::AimingPlayer);
    EXPECT_EQ(ai->playerTransform.get(), player);
}

TEST_F(EnemyWorld, WallBetweenHidesTheTargetAndDropsIt) {
    Player({0, 0, 10});
    Wall({0, 1, 5}, {4, 3, 0.5f});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    EXPECT_FALSE(ai->playerIsVisible);
    EXPECT_EQ(ai->actualState, S::Patrol);
    EXPECT_EQ(ai->playerTransform.get(), nullptr);
    EXPECT_EQ(ai->playerActualDistance, 999);
}

TEST_F(EnemyWorld, SightRaysAtMostTenTimesASecond) {
    GameObject* player = Player({0, 0, 10});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    ASSERT_TRUE(ai->playerIsVisible);
    // The wall goes up only after the first sighting. The next frame is 0.0625 s after the ray and
    // keeps the old result; the one after is at 0.125 s, past the 0.1 s interval, and its ray
    // meets the wall.
    Wall({0, 1, 5}, {4, 3, 0.5f});
    Frames(1);  // 1/16 s after the last ray: none cast yet
    EXPECT_TRUE(ai->playerIsVisible);
    Frames(1);
    EXPECT_FALSE(ai->playerIsVisible);
    (void)player;
}

TEST_F(EnemyWorld, DeadTargetSendsTheEnemyBackToPatrol) {
    GameObject* player = Player({0, 0, 10});
    player->GetComponent<TestInventory>()->isDead = true;
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    EXPECT_EQ(ai->actualState, S::Patrol);
}

// --- the senses record -------------------------------------------------------------------------

struct SenseCase {
    const char* name;
    Vec3 player;
    bool wall;
    bool playerDead;
    bool looked;
    bool inCone;
    EnemySenses::Ray ray;
    bool visible;
    EnemySenses::Body body;
};

class Senses : public EnemyWorld, public ::testing::WithParamInterface<SenseCase> {};

// Perception fills the record and leaves the state alone, even when it crosses off a dead target.
TEST_P(Senses, PerceptionFillsTheRecordAndSetsNoState) {
    const SenseCase& c = GetParam();
    GameObject* player = Player(c.player);
    player->GetComponent<TestInventory>()->isDead = c.playerDead;
    if (c.wall) Wall({0, 1, 5}, {4, 3, 0.5f});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    // Wander is planted as a marker, so a state set by Perceive would show as a change from it.
    ai->actualState = S::Wander;
    ai->playerLastTimeSeen = 0;  // a ray is due
    // The record starts fresh, so senses that Perceive does not reach keep their defaults, such as
    // NotCast for a ray that was not due to be cast.
    EnemySenses s;
    ai->Perceive(s);
    EXPECT_EQ(ai->actualState, S::Wander) << c.name;
    EXPECT_EQ(s.looked, c.looked) << c.name;
    EXPECT_EQ(s.inSightCone, c.inCone) << c.name;
    EXPECT_EQ(s.ray, c.ray) << c.name;
    EXPECT_EQ(s.targetVisible, c.visible) << c.name;
    EXPECT_EQ(s.targetBody, c.body) << c.name;
    if (c.looked) {
        EXPECT_NEAR(s.targetDistance, math::Distance(c.player, {0, 0, 0}), 0.01f) << c.name;
    }
}

using R = EnemySenses::Ray;
using B = EnemySenses::Body;
// Each row without a sighting stops perception at a different point: at 25 m the target is not
// looked at, behind the enemy it is looked at but gets no ray, and behind the wall the ray hits
// something else and the body stays unknown. A dead target is still seen; only its body differs.
INSTANTIATE_TEST_SUITE_P(
    Enemy, Senses,
    ::testing::Values(SenseCase{"seen", {0, 0, 10}, false, false, true, true, R::HitTarget, true, B::Alive},
                      SenseCase{"behind a wall", {0, 0, 10}, true, false, true, true, R::HitOther, false, B::None},
                      SenseCase{"behind the enemy", {0, 0, -10}, false, false, true, false, R::NotCast, false, B::None},
                      SenseCase{"beyond awareness", {0, 0, 25}, false, false, false, false, R::NotCast, false, B::None},
                      SenseCase{"seen dead", {0, 0, 10}, false, true, true, true, R::HitTarget, true, B::Dead}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// --- hearing ------------------------------------------------------------------------------------

struct NoiseCase {
    const char* name;
    S before;
    float sinceLastAccepted;  // seconds; < 0: no alarm yet
    bool accepted;
    bool alert;
};

class Hearing : public EnemyWorld, public ::testing::WithParamInterface<NoiseCase> {};

// A first alarm is accepted on patrol and sets the Alert trigger; a renewal is accepted while
// chasing as well, without a new Alert. No frame runs after the noise, so timer, destination and
// trigger are read just as CheckPlayerNoise left them.
TEST_P(Hearing, FreshAlarmsOnlyOnPatrolRenewalsInAnyState) {
    const NoiseCase& c = GetParam();
    PrEnemyAI* ai = Enemy({0, 0, 0});
    Frames(1);
    ai->actualState = c.before;
    const float now = world.time().time;
    // 0 stands for no alarm yet. Only one frame has passed, so an alarm 5 s ago gives about -4.9,
    // a negative time that still counts as an earlier alarm.
    ai->newtAlarm = c.sinceLastAccepted < 0 ? 0 : now - c.sinceLastAccepted;
    const float before = ai->newtAlarm;
    ai->CheckPlayerNoise({6, 0, 6});
    EXPECT_EQ(ai->actualAlarmedTimer > 0, c.accepted) << c.name;
    EXPECT_EQ(ai->newtAlarm != before, c.accepted) << c.name;
    EXPECT_EQ(ai->enemyAnimator->GetTrigger(Name("Alert")), c.alert) << c.name;
    if (c.accepted) {
        EXPECT_EQ(ai->lastNoisePos, Vec3(6, 0, 6));
        EXPECT_EQ(ai->agent->destination(), Vec3(6, 0, 6));
    }
}

// 5 s and 14.5 s count as renewals and 20 s does not, so the limit lies somewhere between 14.5 and
// 20.
INSTANTIATE_TEST_SUITE_P(Enemy, Hearing,
                         ::testing::Values(NoiseCase{"patrol fresh", S::Patrol, -1, true, true},
                                           NoiseCase{"chasing fresh", S::ChasingPlayer, -1, false, false},
                                           NoiseCase{"attacking stale", S::Attacking, 20, false, false},
                                           NoiseCase{"chasing renewed", S::ChasingPlayer, 5, true, false},
                                           NoiseCase{"patrol renewed", S::Patrol, 14.5f, true, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(EnemyWorld, UnreachableNoiseIsIgnoredAndTheWalkGoesOn) {
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) { e.waypointRoute = Route({{0, 0, 0}, {0, 0, 10}}); });
    Frames(1);
    const Vec3 dest = ai->agent->destination();
    // The mesh ends 40 m from the origin, so this point cannot be reached. Accepting the noise
    // would pull the enemy off its route for nothing.
    ai->CheckPlayerNoise({200, 0, 200});
    EXPECT_EQ(ai->actualAlarmedTimer, 0);
    EXPECT_EQ(ai->agent->destination(), dest);
}

TEST_F(EnemyWorld, NoiseTriggerAlarmsAndTheEnemyWalksToIt) {
    // The route leads away along -x, so ending up near the noise at (6, 0, 6) cannot come from
    // patrolling.
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) { e.waypointRoute = Route({{0, 0, 0}, {-10, 0, 0}}); });
    Player({0, 0, -30});  // far behind: heard, not seen
    Frames(2);
    ASSERT_EQ(ai->actualState, S::Patrol);
    GameObject* noise = world.CreateObject("Player Noise Trigger");
    noise->SetTag(Name("Noise"));
    noise->transform().SetPosition({6, 0, 6});
    auto* sphere = noise->AddComponent<SphereCollider>();
    // The enemy near the origin is about 8.5 m from the centre, inside the 12 m radius, so the
    // trigger reaches it without either of them having to approach.
    sphere->SetRadius(12);
    sphere->SetTrigger(true);
    Frames(3);
    EXPECT_EQ(ai->actualState, S::CheckingSound);
    EXPECT_EQ(ai->lastNoisePos, Vec3(6, 0, 6));
    Frames(80);
    EXPECT_LT(math::Distance(ai->transform().position(), {6, 0, 6}), 2.5f);
}

TEST_F(EnemyWorld, HurtEnemyWithATargetChasesAndIsAlarmed) {
    GameObject* player = Player({0, 0, -10});  // behind it: not seen
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) { e.waypointRoute = Route({{0, 0, 0}, {10, 0, 0}}); });
    Frames(1);
    // Unseen targets are dropped each frame; "FindPlayers" (a character appearing) picks one.
    ai->gameObject().SendMessage(Name("FindPlayers"));
    ASSERT_EQ(ai->playerTransform.get(), player);
    // The message alone starts the chase and sets the alarm at the target's position, before a
    // frame runs. In the next frame the player is still outside the cone, and an alarmed enemy
    // that cannot see its target checks the sound instead.
    ai->gameObject().SendMessage(Name("ApplyDamage"), 10);
    EXPECT_EQ(ai->actualState, S::ChasingPlayer);
    EXPECT_EQ(ai->actualAlarmedTimer, ai->alarmedTimer);
    EXPECT_EQ(ai->lastNoisePos, player->transform().position());
    Frames(1);
    EXPECT_EQ(ai->actualState, S::CheckingSound);
}

// At 6 m the player is within attack distance, so staying in Wander for five frames shows that the
// stop holds. Damage still gets through: 100 - 30 leaves 70.
TEST_F(EnemyWorld, StoppedEnemyIgnoresEverythingButDamage) {
    Player({0, 0, 6});
    PrEnemyAI* ai = Enemy({0, 0, 0});
    Frames(1);
    ai->StopAllActivities();
    EXPECT_TRUE(Log::Contains("Stop Moving"));
    EXPECT_EQ(ai->actualState, S::Wander);
    EXPECT_TRUE(ai->play.empty());
    Frames(5);
    EXPECT_EQ(ai->actualState, S::Wander);
    ai->gameObject().SendMessage(Name("ApplyDamage"), 30);
    EXPECT_EQ(ai->vitals.health, 70);
}

}  // namespace
}  // namespace rescate::test
