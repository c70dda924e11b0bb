#include "enemies/EnemyDecision.h"

namespace rescate {

namespace {
using enum enemy_states::AIState;
using Body = EnemySenses::Body;
using Moment = EnemySenses::Moment;
using Ray = EnemySenses::Ray;

// What a look at the current target leads to. Where the look tells nothing new (no target, a
// sight ray not cast or hitting nothing while the target is unseen) the state holds.
EnemyState AfterLook(const EnemySenses& s, EnemyState current, EnemyRole role, const DecisionSettings& k) {
    if (!s.looked) return current;
    if (!s.inSightCone || s.ignoresTargets || s.selfDead) return s.alarmed ? CheckingSound : Patrol;
    if (s.ray == Ray::HitOther) return role == EnemyRole::Friendly ? FriendlyFollow : Patrol;
    if (!s.targetVisible) return current;
    if (s.targetDistance > k.aimingDistance) return ChasingPlayer;
    const bool attackBand = s.targetDistance <= k.attackDistance;
    const EnemyState engage = attackBand ? Attacking : AimingPlayer;
    if (role == EnemyRole::Friendly) return s.targetBody == Body::Dead ? FriendlyFollow : engage;
    switch (s.targetBody) {
        case Body::Dead: return Patrol;
        case Body::Alive: return engage;
        case Body::None: break;
    }
    // Something tagged as a target with no body to fight: walked away from beyond the attack
    // band, left as it is within it.
    return attackBand ? current : Patrol;
}
}  // namespace

EnemyState Decide(const EnemySenses& s, EnemyState current, EnemyRole role, const DecisionSettings& k) {
    switch (s.moment) {
        case Moment::Stop: return Wander;
        case Moment::Death: return Dead;
        case Moment::Hit: return s.hitTaken && s.hasTarget && role != EnemyRole::TowerDefense ? ChasingPlayer : current;
        // An enemy with no route to walk keeps close to the players instead.
        case Moment::RouteSet: return !s.hasRoute && current == Patrol ? FriendlyFollow : current;
        case Moment::TargetsCounted: return s.hasTargets ? current : Patrol;
        case Moment::Look: return AfterLook(s, current, role, k);
        case Moment::Frame: break;
    }
    if (s.outOfHealth || s.selfDead) return Dead;
    switch (role) {
        case EnemyRole::TowerDefense: return TowerDefensePath;
        case EnemyRole::Friendly:
            if (!s.hasTarget) return FriendlyFollow;
            break;
        case EnemyRole::Enemy:
            // Nobody to hunt, or told not to: whatever it was doing goes on.
            if (!s.hasTargets || s.ignoresTargets) return current;
            if (s.alarmed) return CheckingSound;
            if (s.targetDistance > k.awarenessDistance) return Patrol;
            break;
    }
    return AfterLook(s, current, role, k);
}

}  // namespace rescate
