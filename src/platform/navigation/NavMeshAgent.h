#pragma once
// Walks its object over the navigation mesh towards a destination, steered by the crowd of
// the world's NavigationSystem (NavCrowd: corridor following, local avoidance and separation
// between agents). The object's position is the agent's foot point plus
// `baseOffset` up.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavPath.h"

class dtNavMeshQuery;

namespace rescate {

class NavigationSystem;

class NavMeshAgent : public Behaviour {
    RESCATE_CLASS(NavMeshAgent, Behaviour)
public:
    float speed = 3.5f;              // top speed, metres per second
    float angularSpeed = 120.0f;     // turning rate when updateRotation is on, degrees per second
    float acceleration = 8.0f;       // metres per second squared
    float stoppingDistance = 0.0f;   // the agent holds still this close to the end of its path, metres
    float radius = 0.5f;             // metres, for avoidance between agents
    float height = 2.0f;             // metres
    float baseOffset = 0.0f;         // object position above the mesh, metres
    bool updatePosition = true;      // the agent moves the object
    bool updateRotation = true;      // the agent turns the object towards its motion
    bool isStopped = false;          // holds still (keeping its path) while set

    // Asks for a path to `target`. True when a path (complete or partial) was set; false when
    // the agent is off the mesh or `target` is nowhere near it: the previous path then stays.
    bool SetDestination(const Vec3& target);
    // The last destination asked for, or the object's position when there is none.
    Vec3 destination() const;
    bool hasPath() const;
    NavPathStatus pathStatus() const;
    // Metres along the path from the agent to its end; 0 without a path.
    float remainingDistance() const;
    // The corners of the current path, the agent's position first.
    void GetPathCorners(std::vector<Vec3>& out) const;
    NavPath path() const;
    void ResetPath();

    // Metres per second. Setting zero stops the agent where it stands for this frame (the
    // path stays; it walks on next frame unless stopped again).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);

    // Moves the agent to the mesh point nearest `position` (keeping its destination).
    bool Warp(const Vec3& position);
    bool isOnNavMesh() const;
    // A path from the agent to `target`, without changing the agent's own path.
    NavPath CalculatePath(const Vec3& target) const;
    // The same into `path`, reusing its room.
    void CalculatePath(const Vec3& target, NavPath& path) const;
    // How a path from the agent to `target` would end, without keeping the path.
    NavPathStatus PathStatus(const Vec3& target) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    void BeforeStep(float dt);
    void AfterStep(float dt);
    void MeasureRemaining(dtNavMeshQuery* query) const;
    void WarmRemaining(dtNavMeshQuery* query) const;
    bool SetTarget(const Vec3& target);
    bool SlideTarget(const Vec3& target);
    void ApplyParams(bool hold);
    Vec3 FootPosition() const;

    NavigationSystem* system_ = nullptr;
    int index_ = -1;  // crowd slot, -1 when not in the crowd
    bool hasDestination_ = false;
    bool destinationOffMesh_ = false;
    bool zeroVelocity_ = false;
    bool holding_ = false;
    NavPathStatus lastStatus_ = NavPathStatus::Invalid;
    Vec3 destination_{0};
    Vec3 lastWritten_{0};
    float applied_[4] = {-1, -1, -1, -1};  // speed, acceleration, radius, height last given to the crowd
    mutable uint32_t remainingStamp_ = 0;
    mutable float remaining_ = 0;
};

}  // namespace rescate
