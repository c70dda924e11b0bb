#pragma once
// What an enemy AI is doing, which side it plays, and the plain record of what it sensed that
// its decision reads. Nothing here touches a scene, so the decision can be tested on its own.

namespace rescate {

// The states, by the values scenes and templates store. Unscoped inside a namespace of their own
// so PrEnemyAI can bring the names in (PrEnemyAI::Patrol) without spilling them over rescate.
namespace enemy_states {
enum AIState {
    Patrol = 0,
    Wander = 1,
    ChasingPlayer = 2,
    AimingPlayer = 3,
    Attacking = 4,
    CheckingSound = 5,
    Dead = 6,
    TowerDefensePath = 7,
    FriendlyFollow = 8,
};
}  // namespace enemy_states
using EnemyState = enemy_states::AIState;

// Who the AI fights for and how: an enemy hunts the players and their companions, a friendly
// companion hunts enemies and follows the players, a tower-defence attacker walks its lane to the
// tower. Templates choose it with the friendlyAI and towerDefenseAI switches; the lane wins.
enum class EnemyRole : unsigned char { Enemy, Friendly, TowerDefense };

struct EnemySenses {
    // Why the AI is deciding: its frame, a look outside the frame's own (at creation, while
    // checking a sound or following), or an event that reaches it between frames.
    enum class Moment : unsigned char { Frame, Look, TargetsCounted, Hit, Death, RouteSet, Stop };
    enum class Ray : unsigned char { NotCast, HitNothing, HitTarget, HitOther };
    // The target's own account of itself: nothing to ask, alive, dead.
    enum class Body : unsigned char { None, Alive, Dead };

    Moment moment = Moment::Frame;
    bool outOfHealth = false;     // health below 1
    bool selfDead = false;        // the AI's own dead flag
    bool hasTargets = false;      // the target list holds someone
    bool ignoresTargets = false;  // told not to attack (doNotAttackPlayer)
    bool alarmed = false;         // a heard noise still holds its attention
    bool hasTarget = false;       // a current, closest target
    float targetDistance = 0;     // sensor to the target's eye; the last one known without a target
    bool looked = false;          // a look at the target was taken
    bool inSightCone = false;
    Ray ray = Ray::NotCast;       // sight rays are throttled, so most looks cast none
    bool targetVisible = false;   // after the look; a ray not cast or hitting nothing keeps the last sighting
    Body targetBody = Body::None; // asked only of a visible target within aiming distance
    float towerTargetDistance = 0;
    float closestFriendDistance = 0;
    bool hitTaken = false;        // a hit while a target is known
    bool hasRoute = false;

    static EnemySenses OnLook() { return At(Moment::Look); }
    static EnemySenses OnTargetsCounted(bool hasTargets) {
        EnemySenses s = At(Moment::TargetsCounted);
        s.hasTargets = hasTargets;
        return s;
    }
    static EnemySenses OnHit(bool hasTarget) {
        EnemySenses s = At(Moment::Hit);
        s.hitTaken = true;
        s.hasTarget = hasTarget;
        return s;
    }
    static EnemySenses OnDeath() {
        EnemySenses s = At(Moment::Death);
        s.selfDead = true;
        return s;
    }
    static EnemySenses OnRouteSet(bool hasRoute) {
        EnemySenses s = At(Moment::RouteSet);
        s.hasRoute = hasRoute;
        return s;
    }
    static EnemySenses OnStop() { return At(Moment::Stop); }

private:
    static EnemySenses At(Moment m) {
        EnemySenses s;
        s.moment = m;
        return s;
    }
};

}  // namespace rescate
