/*
 * Links an object to its slot in the navigation system's crowd. BeforeStep takes outside moves of
 * the object, stops and parameters to the crowd, and AfterStep copies the resulting position and
 * heading back to the transform. Destinations are searched at once through SetTarget, or slid
 * along the existing corridor by SlideTarget, and the path getters read the crowd's corridor
 * rather than a copy kept here. Calls that need the crowd first check for a system, a slot and a
 * crowd, while BeforeStep, AfterStep, SetTarget and SlideTarget rely on their caller for that.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate {

RESCATE_REFLECT(NavMeshAgent) {
    r.field("speed", &NavMeshAgent::speed);
    r.field("angularSpeed", &NavMeshAgent::angularSpeed);
    r.field("acceleration", &NavMeshAgent::acceleration);
    r.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    r.field("radius", &NavMeshAgent::radius);
    r.field("height", &NavMeshAgent::height);
    r.field("baseOffset", &NavMeshAgent::baseOffset);
    r.field("updatePosition", &NavMeshAgent::updatePosition);
    r.field("updateRotation", &NavMeshAgent::updateRotation);
    r.field("isStopped", &NavMeshAgent::isStopped);
    r.message<&NavMeshAgent::ResetPath>("ResetPath");
}

namespace {

Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

using Target = NavCrowd::Target;

}  // namespace

void NavMeshAgent::OnEnable() {
    NavigationSystem::Of(world()).Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Unregister(*this);
    hasDestination_ = false;
    zeroVelocity_ = false;
}

// The result is in world space, as mesh queries need: a root's local position already is its world
// position, while a child has to go through its parents.
Vec3 NavMeshAgent::FootPosition() const {
    const Transform& t = transform();
    return (t.parent() ? t.position() : t.localPosition()) - Vec3(0, baseOffset, 0);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    return system_->crowd()->IsWalking(index_);
}

// Finds the mesh point before touching anything, so a failed search leaves agent and object where
// they were.
bool NavMeshAgent::Warp(const Vec3& position) {
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    NavMesh* mesh = system_->editableMesh();
    Vec3 p;
    NavPolyRef ref = 0;
    if (!mesh->Nearest(position - Vec3(0, baseOffset, 0), p, ref)) return false;
    system_->crowd()->Warp(index_, ref, p);
    // Recording the new foot point keeps the next BeforeStep from taking this move for one made by
    // someone else and warping again.
    lastWritten_ = p;
    if (updatePosition) transform().SetPosition(p + Vec3(0, baseOffset, 0));
    // The old corridor starts where the agent was, so the path is searched again from the new
    // place. Warp still returns true when that search finds nothing.
    if (hasDestination_) SetTarget(destination_);
    return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    const NavCrowd& crowd = *system_->crowd();
    // An agent that is not walking first tries to get onto the mesh from where its object stands;
    // without mesh nearby the request fails.
    if (!crowd.IsWalking(index_) && !Warp(transform().position())) return false;
    // Read after the possible Warp, which may already have set a new path to the old destination.
    const Target state = crowd.targetState(index_);
    // Asked again for the same point while the path holds: nothing to redo.
    if (hasDestination_ && target == destination_ && state != Target::Failed && state != Target::None) return true;
    // A target that moved a little (a chased character): slide the end of the corridor over
    // the mesh instead of searching again, when the slide reaches it.
    if (hasDestination_ && lastStatus_ == NavPathStatus::Complete && state == Target::Valid &&
        glm::distance(target, destination_) < 1.0f && SlideTarget(target))
        return true;
    return SetTarget(target);
}

// Succeeds when the corridor's end can move to the target's place on the mesh. A slide that stops
// more than 1 cm short across (0.01 squared is 1e-4), or at a height IsOnMesh refuses, returns
// false and SetDestination falls back to a full search.
bool NavMeshAgent::SlideTarget(const Vec3& target) {
    NavCrowd& crowd = *system_->crowd();
    Vec3 end;
    if (!crowd.SlideEnd(index_, target, end)) return false;
    const float dx = end.x - target.x, dz = end.z - target.z;
    if (dx * dx + dz * dz > 1e-4f || !system_->mesh()->IsOnMesh(target, end)) return false;  // blocked: search again
    crowd.TargetCorridorEnd(index_);
    destination_ = target;
    destinationOffMesh_ = false;
    remainingStamp_ = 0;
    return true;
}

// Searches from the polygon under the agent and hands the corridor to the crowd. The destination
// fields change only after the search succeeds, so a false return leaves the previous path and its
// status in place.
bool NavMeshAgent::SetTarget(const Vec3& target) {
    NavCrowd& crowd = *system_->crowd();
    if (!crowd.IsWalking(index_)) return false;
    NavPolyRef* polys = system_->scratchPolys();
    int count = 0;
    Vec3 end;
    NavPolyRef targetRef = 0;
    const NavPathStatus status = system_->mesh()->FindCorridor(crowd.corridor(index_).getFirstPoly(), crowd.position(index_),
                                                               target, polys, NavMesh::kMaxCorridor, count, end, targetRef);
    if (status == NavPathStatus::Invalid) return false;
    // Searched at once, so the path is known in this frame.
    crowd.SetPath(index_, end, polys, count, targetRef);
    destination_ = target;
    hasDestination_ = true;
    // Tells two partial results apart: here the corridor does reach the polygon nearest the
    // target, but the target itself is off the mesh. pathStatus() compares only polygons and would
    // report Complete without this flag.
    destinationOffMesh_ = polys[count - 1] == targetRef && status == NavPathStatus::Partial;
    lastStatus_ = status;
    remainingStamp_ = 0;
    return true;
}

Vec3 NavMeshAgent::destination() const {
    return hasDestination_ ? destination_ : transform().position();
}

bool NavMeshAgent::hasPath() const {
    return hasDestination_ && pathStatus() != NavPathStatus::Invalid;
}

// Worked out from the crowd's live state, since the corridor can change after SetTarget stored its
// answer.
NavPathStatus NavMeshAgent::pathStatus() const {
    if (!hasDestination_ || !system_ || index_ < 0 || !system_->crowd()) return NavPathStatus::Invalid;
    const NavCrowd& crowd = *system_->crowd();
    switch (crowd.targetState(index_)) {
        case Target::None:
        case Target::Failed:
            return NavPathStatus::Invalid;
        case Target::Valid:
            return crowd.corridor(index_).getLastPoly() == crowd.targetRef(index_) && !destinationOffMesh_
                       ? NavPathStatus::Complete
                       : NavPathStatus::Partial;
        default:
            return lastStatus_;  // replanning: the last answer holds until the new one comes
    }
}

void NavMeshAgent::GetPathCorners(std::vector<Vec3>& out) const {
    out.clear();
    if (!hasPath()) return;
    const NavCrowd& crowd = *system_->crowd();
    const dtPathCorridor& c = crowd.corridor(index_);
    system_->mesh()->Corners(crowd.position(index_), V(c.getTarget()), c.getPath(), c.getPathCount(), out);
}

// Corners and status have to agree, so a path that yields no corners is reported as Invalid
// whatever the crowd says.
NavPath NavMeshAgent::path() const {
    NavPath p;
    p.status = pathStatus();
    GetPathCorners(p.corners);
    if (p.corners.empty()) p.status = NavPathStatus::Invalid;
    return p;
}

// The length is measured at most once per step stamp and then served from the cached value, unless
// a new target resets the stamp.
float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) return 0;
    if (remainingStamp_ != system_->stepStamp()) MeasureRemaining(system_->mesh()->query());
    return remaining_;
}

// Writes only this agent's cached fields and works with the query passed in, so workers measuring
// different agents each need their own query.
void NavMeshAgent::MeasureRemaining(dtNavMeshQuery* query) const {
    const NavCrowd& crowd = *system_->crowd();
    const dtPathCorridor& c = crowd.corridor(index_);
    remaining_ = system_->mesh()->CornersLength(crowd.position(index_), V(c.getTarget()), c.getPath(), c.getPathCount(), query);
    remainingStamp_ = system_->stepStamp();
}

void NavMeshAgent::WarmRemaining(dtNavMeshQuery* query) const {
    // Every walking enemy asks each frame; measured here over the cores, the ask is a read.
    if (hasPath()) MeasureRemaining(query);
}

// The destination is forgotten even without a crowd slot, after which destination() gives the
// object's position.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    lastStatus_ = NavPathStatus::Invalid;
    if (system_ && index_ >= 0 && system_->crowd()) system_->crowd()->ResetTarget(index_);
}

Vec3 NavMeshAgent::velocity() const {
    if (!system_ || index_ < 0 || !system_->crowd()) return Vec3(0);
    return system_->crowd()->velocity(index_);
}

// Non-finite input is dropped before it reaches the crowd. A speed under 0.1 mm/s (1e-4 squared is
// 1e-8) counts as zero and sets the flag that makes the next BeforeStep hold the agent.
void NavMeshAgent::SetVelocity(const Vec3& v) {
    if (!system_ || index_ < 0 || !system_->crowd()) return;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    system_->crowd()->SetVelocity(index_, v);
    zeroVelocity_ = glm::dot(v, v) < 1e-8f;
}

// Starts at the object's foot point, not the crowd position, so it needs a mesh but no crowd slot.
NavPath NavMeshAgent::CalculatePath(const Vec3& target) const {
    if (!system_ || !system_->mesh()) return {};
    return system_->mesh()->CalculatePath(FootPosition(), target);
}

void NavMeshAgent::CalculatePath(const Vec3& target, NavPath& path) const {
    if (!system_ || !system_->mesh()) {
        path.status = NavPathStatus::Invalid;
        path.corners.clear();
        return;
    }
    system_->mesh()->CalculatePath(FootPosition(), target, path);
}

NavPathStatus NavMeshAgent::PathStatus(const Vec3& target) const {
    if (!system_ || !system_->mesh()) return NavPathStatus::Invalid;
    return system_->mesh()->PathStatus(FootPosition(), target);
}

// Holding is passed on as a top speed of 0. The last values sent are remembered, so the crowd is
// called only when one of the four differs; the initial -1s make the first call go through for
// ordinary, non-negative settings.
void NavMeshAgent::ApplyParams(bool hold) {
    const float maxSpeed = hold ? 0.0f : speed;
    if (applied_[0] == maxSpeed && applied_[1] == acceleration && applied_[2] == radius && applied_[3] == height)
        return;
    system_->crowd()->SetParams(index_, {radius, height, maxSpeed, acceleration});
    applied_[0] = maxSpeed;
    applied_[1] = acceleration;
    applied_[2] = radius;
    applied_[3] = height;
}

void NavMeshAgent::BeforeStep(float) {
    NavCrowd& crowd = *system_->crowd();
    // Someone else moved the object: the agent follows.
    const Vec3 foot = FootPosition();
    // A gap of more than 1 mm (1e-6 squared metres) from the last written foot point counts as an
    // outside move; smaller ones pass as rounding. A changed baseOffset shifts the foot point too
    // and lands here.
    if (updatePosition && glm::dot(foot - lastWritten_, foot - lastWritten_) > 1e-6f) Warp(transform().position());
    if (!crowd.IsWalking(index_)) return;
    bool hold = zeroVelocity_ || isStopped;
    if (!hold && stoppingDistance > 0 && hasDestination_) {
        Vec3 end;
        // Distance counts only once the path's end is in sight, so an end that is near but round a
        // corner does not stop the agent early. With stoppingDistance 1.5 and an end 1 m away on
        // both axes, 2 <= 2.25 holds.
        if (crowd.EndInSight(index_, end)) {
            const Vec3 at = crowd.position(index_);
            const float dx = end.x - at.x, dz = end.z - at.z;
            hold = dx * dx + dz * dz <= stoppingDistance * stoppingDistance;
        }
    }
    holding_ = hold;
    if (hold) crowd.Halt(index_);
    ApplyParams(hold);
}

void NavMeshAgent::AfterStep(float dt) {
    // Cleared before the early return, so a zero velocity lasts for one step even when the agent
    // is not walking.
    zeroVelocity_ = false;
    const NavCrowd& crowd = *system_->crowd();
    if (!crowd.IsWalking(index_)) return;
    const Vec3 p = crowd.position(index_);
    Transform& t = transform();
    // One write of position and rotation, so the world matrix is rebuilt once, when read.
    const bool root = t.parent() == nullptr;
    Quat rot = root ? t.localRotation() : t.rotation();
    bool turned = false;
    if (updateRotation && angularSpeed > 0) {
        Vec3 v = crowd.velocity(index_);
        v.y = 0;
        // Below 1 cm/s the direction is mostly noise, and a zero vector has none, so the object
        // keeps its facing.
        if (glm::dot(v, v) > 1e-4f) {
            // Turns by a limited angle per step: 120 degrees per second over 0.02 s gives at most
            // 2.4 degrees.
            rot = math::RotateTowards(rot, math::LookRotation(v), angularSpeed * dt);
            turned = true;
        }
    }
    if (updatePosition) {
        const Vec3 at = p + Vec3(0, baseOffset, 0);
        if (turned)
            t.SetPositionAndRotation(at, rot);
        else
            t.SetPosition(at);
        // Stores the foot point without baseOffset, the same form FootPosition() returns for the
        // comparison in BeforeStep.
        lastWritten_ = p;
    } else if (turned) {
        t.SetRotation(rot);
    }
}

}  // namespace rescate
