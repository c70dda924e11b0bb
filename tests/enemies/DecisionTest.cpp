// The decision alone: what an AI sensed, the state it is in and its role, against the state it
// goes to. No world is built; a case is its senses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "enemies/EnemyDecision.h"

namespace rescate::test {
namespace {

using enum enemy_states::AIState;
using Body = EnemySenses::Body;
using Ray = EnemySenses::Ray;
using Role = EnemyRole;

// A frame in which the target list is counted and the closest target stands `d` metres away,
// not yet looked at.
EnemySenses Near(float d) {
    // hasTargets says that the list is not empty, hasTarget that one of its members was picked as
    // the closest. They are set apart because a case below has a list whose targets are all gone.
    EnemySenses s;
    s.hasTargets = true;
    s.hasTarget = true;
    s.targetDistance = d;
    return s;
}

// A frame in which the target `d` metres away is in the cone and the sight ray reaches it.
EnemySenses Seen(float d, Body body = Body::Alive) {
    // The ray is this frame's result, while targetVisible can be a sighting that still stands from
    // an earlier one. They agree here, and some cases change one or both to take them apart.
    EnemySenses s = Near(d);
    s.looked = true;
    s.inSightCone = true;
    s.ray = Ray::HitTarget;
    s.targetVisible = true;
    s.targetBody = body;
    return s;
}

// The record is taken by value, so the change touches a copy, and a table row can name just the
// fields in which it differs from Near or Seen.
template <class F>
EnemySenses With(EnemySenses s, F change) {
    change(s);
    return s;
}

// The moment changes the answer for otherwise equal senses. With ignoresTargets set on Seen(5), a
// plain frame holds Attacking, while the same record taken as a look goes to Patrol.
EnemySenses AsLook(EnemySenses s) {
    s.moment = EnemySenses::Moment::Look;
    return s;
}

struct Case {
    const char* name;
    EnemySenses senses;
    // The starting state is part of the input because some senses make the AI hold what it is
    // already doing.
    EnemyState current;
    Role role;
    EnemyState expected;
    DecisionSettings settings{};  // awareness 20, aiming 15, attack 8
};

class Decision : public ::testing::TestWithParam<Case> {};

// Decide is called once, with no world and no history, so whatever a case depends on has to be in
// its row.
TEST_P(Decision, GoesToTheExpectedState) {
    const Case& c = GetParam();
    EXPECT_EQ(Decide(c.senses, c.current, c.role, c.settings), c.expected) << c.name;
}

const Case kCases[] = {
    // The distance bands of a visible target.
    {"seen beyond aiming chases", Seen(16), Patrol, Role::Enemy, ChasingPlayer},
    {"seen within aiming aims", Seen(10), Patrol, Role::Enemy, AimingPlayer},
    {"seen just past attack aims", Seen(8.01f), Patrol, Role::Enemy, AimingPlayer},
    {"seen at attack distance attacks", Seen(8), Patrol, Role::Enemy, Attacking},
    {"beyond awareness patrols", Near(21), ChasingPlayer, Role::Enemy, Patrol},
    {"melee reach: aiming band is the attack band", Seen(9), Patrol, Role::Enemy, ChasingPlayer, {20, 8, 8}},
    // Hearing and losing sight.
    {"alarmed checks the sound", With(Near(5), [](auto& s) { s.alarmed = true; }), Patrol, Role::Enemy,
     CheckingSound},
    {"out of the cone patrols", With(Seen(10), [](auto& s) { s.inSightCone = false; }), AimingPlayer, Role::Enemy,
     Patrol},
    {"out of the cone while alarmed checks the sound",
     AsLook(With(Seen(10), [](auto& s) { s.inSightCone = false; s.alarmed = true; })), CheckingSound, Role::Enemy,
     CheckingSound},
    {"told not to attack, a look drops the target",
     AsLook(With(Seen(5), [](auto& s) { s.ignoresTargets = true; })), Attacking, Role::Enemy, Patrol},
    {"sight blocked patrols", With(Seen(10), [](auto& s) { s.ray = Ray::HitOther; s.targetVisible = false; }),
     AimingPlayer, Role::Enemy, Patrol},
    {"companion's sight blocked follows",
     With(Seen(10), [](auto& s) { s.ray = Ray::HitOther; s.targetVisible = false; }), AimingPlayer, Role::Friendly,
     FriendlyFollow},
    {"no ray and unseen holds", With(Seen(10), [](auto& s) { s.ray = Ray::NotCast; s.targetVisible = false; }),
     ChasingPlayer, Role::Enemy, ChasingPlayer},
    {"no ray, last sighting stands", With(Seen(10), [](auto& s) { s.ray = Ray::NotCast; }), ChasingPlayer,
     Role::Enemy, AimingPlayer},
    {"a sighting while checking the sound engages", AsLook(Seen(10)), CheckingSound, Role::Enemy, AimingPlayer},
    {"a look with no target holds", AsLook(EnemySenses{}), CheckingSound, Role::Enemy, CheckingSound},
    // Dead and bodiless targets.
    {"dead target: patrol", Seen(10, Body::Dead), Attacking, Role::Enemy, Patrol},
    {"companion's dead target: follow", Seen(5, Body::Dead), Attacking, Role::Friendly, FriendlyFollow},
    {"bodiless target in the aiming band: patrol", Seen(10, Body::None), ChasingPlayer, Role::Enemy, Patrol},
    {"bodiless target in the attack band: holds", Seen(5, Body::None), ChasingPlayer, Role::Enemy, ChasingPlayer},
    {"companion fights a bodiless target", Seen(5, Body::None), FriendlyFollow, Role::Friendly, Attacking},
    // Nobody to hunt.
    {"no targets: holds", With(Near(5), [](auto& s) { s.hasTargets = false; }), Attacking, Role::Enemy, Attacking},
    {"told not to attack: holds", With(Seen(5), [](auto& s) { s.ignoresTargets = true; }), Attacking, Role::Enemy,
     Attacking},
    {"listed targets all gone: patrol", With(Near(999), [](auto& s) { s.hasTarget = false; }), Attacking,
     Role::Enemy, Patrol},
    {"targets counted, none: patrol", EnemySenses::OnTargetsCounted(false), Attacking, Role::Enemy, Patrol},
    {"targets counted, some: holds", EnemySenses::OnTargetsCounted(true), Attacking, Role::Enemy, Attacking},
    // Hits and death.
    {"hit with a target chases", EnemySenses::OnHit(true), Patrol, Role::Enemy, ChasingPlayer},
    {"hit with no target holds", EnemySenses::OnHit(false), Patrol, Role::Enemy, Patrol},
    {"tower attacker hit holds its lane", EnemySenses::OnHit(true), TowerDefensePath, Role::TowerDefense,
     TowerDefensePath},
    {"death", EnemySenses::OnDeath(), Attacking, Role::Enemy, Dead},
    {"no health left is dead", With(Seen(5), [](auto& s) { s.outOfHealth = true; }), Attacking, Role::Enemy, Dead},
    {"dead flag is dead, whatever the role", With(EnemySenses{}, [](auto& s) { s.selfDead = true; }),
     TowerDefensePath, Role::TowerDefense, Dead},
    // Tower defence and companions.
    {"tower attacker walks its lane", Seen(5), Patrol, Role::TowerDefense, TowerDefensePath},
    {"companion with no target follows", EnemySenses{}, AimingPlayer, Role::Friendly, FriendlyFollow},
    {"companion sees an enemy", Seen(10), FriendlyFollow, Role::Friendly, AimingPlayer},
    {"companion ignores awareness", Seen(30), FriendlyFollow, Role::Friendly, ChasingPlayer},
    // Orders.
    {"no route: patrol becomes follow", EnemySenses::OnRouteSet(false), Patrol, Role::Enemy, FriendlyFollow},
    {"no route while chasing holds", EnemySenses::OnRouteSet(false), ChasingPlayer, Role::Enemy, ChasingPlayer},
    {"a route keeps the patrol", EnemySenses::OnRouteSet(true), Patrol, Role::Enemy, Patrol},
    {"stop", EnemySenses::OnStop(), Attacking, Role::Enemy, Wander},
};

INSTANTIATE_TEST_SUITE_P(Enemy, Decision, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in a case name, so "dead target:
    // patrol" becomes "dead_target__patrol". Names that differ only in punctuation would collide,
    // so a new row needs different words. The cast is there because isalnum is undefined for a
    // negative char.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace rescate::test
