#include "platform/navigation/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourPathQueue.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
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

}  // namespace

void NavMeshAgent::OnEnable() {
    NavigationSystem::Of(world()).Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Unregister(*this);
    hasDestination_ = false;
    zeroVelocity_ = false;
}

Vec3 NavMeshAgent::FootPosition() const {
    const Transform& t = transform();
    return (t.parent() ? t.position() : t.localPosition()) - Vec3(0, baseOffset, 0);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    return system_->crowd()->getAgent(index_)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    NavMesh* mesh = system_->editableMesh();
    Vec3 p;
    NavPolyRef ref = 0;
    if (!mesh->Nearest(position - Vec3(0, baseOffset, 0), p, ref)) return false;
    dtCrowdAgent* ag = system_->crowd()->getEditableAgent(index_);
    float pos[3] = {p.x, p.y, p.z};
    ag->corridor.reset(ref, pos);
    ag->boundary.reset();
    dtVcopy(ag->npos, pos);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    lastWritten_ = p;
    if (updatePosition) transform().SetPosition(p + Vec3(0, baseOffset, 0));
    if (hasDestination_) SetTarget(destination_);
    return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    if (!system_ || index_ < 0 || !system_->crowd()) return false;
    const dtCrowdAgent* ag = system_->crowd()->getAgent(index_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID && !Warp(transform().position())) return false;
    // Asked again for the same point while the path holds: nothing to redo.
    if (hasDestination_ && target == destination_ && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
        ag->targetState != DT_CROWDAGENT_TARGET_NONE)
        return true;
    // A target that moved a little (a chased character): slide the end of the corridor over
    // the mesh instead of searching again, when the slide reaches it.
    if (hasDestination_ && lastStatus_ == NavPathStatus::Complete && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        glm::distance(target, destination_) < 1.0f && SlideTarget(target))
        return true;
    return SetTarget(target);
}

bool NavMeshAgent::SlideTarget(const Vec3& target) {
    NavMesh* mesh = system_->editableMesh();
    dtCrowdAgent* ag = system_->crowd()->getEditableAgent(index_);
    float t[3] = {target.x, target.y, target.z};
    if (!ag->corridor.moveTargetPosition(t, mesh->query(), &mesh->filter())) return false;
    const Vec3 end = V(ag->corridor.getTarget());
    const float dx = end.x - target.x, dz = end.z - target.z;
    if (dx * dx + dz * dz > 1e-4f || !mesh->IsOnMesh(target, end)) return false;  // blocked: search again
    ag->targetRef = ag->corridor.getLastPoly();
    dtVcopy(ag->targetPos, ag->corridor.getTarget());
    destination_ = target;
    destinationOffMesh_ = false;
    remainingStamp_ = 0;
    return true;
}

bool NavMeshAgent::SetTarget(const Vec3& target) {
    dtCrowd* crowd = system_->crowd();
    NavMesh* mesh = system_->editableMesh();
    dtCrowdAgent* ag = crowd->getEditableAgent(index_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
    NavPolyRef* polys = system_->scratchPolys();
    int count = 0;
    Vec3 end;
    NavPolyRef targetRef = 0;
    const NavPathStatus status = mesh->FindCorridor(ag->corridor.getFirstPoly(), V(ag->npos), target, polys,
                                                    NavMesh::kMaxCorridor, count, end, targetRef);
    if (status == NavPathStatus::Invalid) return false;
    // The crowd's own move request, done at once so the path is known in this frame.
    float e[3] = {end.x, end.y, end.z};
    ag->corridor.setCorridor(e, polys, count);
    ag->boundary.reset();
    ag->partial = false;
    ag->targetRef = targetRef;
    dtVcopy(ag->targetPos, e);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    destination_ = target;
    hasDestination_ = true;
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

NavPathStatus NavMeshAgent::pathStatus() const {
    if (!hasDestination_ || !system_ || index_ < 0 || !system_->crowd()) return NavPathStatus::Invalid;
    const dtCrowdAgent* ag = system_->crowd()->getAgent(index_);
    switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_NONE:
        case DT_CROWDAGENT_TARGET_FAILED:
            return NavPathStatus::Invalid;
        case DT_CROWDAGENT_TARGET_VALID:
            return ag->corridor.getLastPoly() == ag->targetRef && !destinationOffMesh_ ? NavPathStatus::Complete
                                                                                       : NavPathStatus::Partial;
        default:
            return lastStatus_;  // replanning: the last answer holds until the new one comes
    }
}

void NavMeshAgent::GetPathCorners(std::vector<Vec3>& out) const {
    out.clear();
    if (!hasPath()) return;
    const dtCrowdAgent* ag = system_->crowd()->getAgent(index_);
    system_->mesh()->Corners(V(ag->npos), V(ag->corridor.getTarget()), ag->corridor.getPath(),
                             ag->corridor.getPathCount(), out);
}

NavPath NavMeshAgent::path() const {
    NavPath p;
    p.status = pathStatus();
    GetPathCorners(p.corners);
    if (p.corners.empty()) p.status = NavPathStatus::Invalid;
    return p;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath()) return 0;
    if (remainingStamp_ == system_->stepStamp()) return remaining_;
    thread_local std::vector<Vec3> corners;
    GetPathCorners(corners);
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    remaining_ = d;
    remainingStamp_ = system_->stepStamp();
    return d;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    lastStatus_ = NavPathStatus::Invalid;
    if (system_ && index_ >= 0 && system_->crowd()) system_->crowd()->resetMoveTarget(index_);
}

Vec3 NavMeshAgent::velocity() const {
    if (!system_ || index_ < 0 || !system_->crowd()) return Vec3(0);
    return V(system_->crowd()->getAgent(index_)->vel);
}

void NavMeshAgent::SetVelocity(const Vec3& v) {
    if (!system_ || index_ < 0 || !system_->crowd()) return;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    dtCrowdAgent* ag = system_->crowd()->getEditableAgent(index_);
    float f[3] = {v.x, v.y, v.z};
    dtVcopy(ag->vel, f);
    dtVcopy(ag->nvel, f);
    zeroVelocity_ = glm::dot(v, v) < 1e-8f;
}

NavPath NavMeshAgent::CalculatePath(const Vec3& target) const {
    if (!system_ || !system_->mesh()) return {};
    return system_->mesh()->CalculatePath(FootPosition(), target);
}

void NavMeshAgent::ApplyParams(bool hold) {
    const float maxSpeed = hold ? 0.0f : speed;
    if (applied_[0] == maxSpeed && applied_[1] == acceleration && applied_[2] == radius && applied_[3] == height)
        return;
    dtCrowdAgentParams ap = system_->crowd()->getAgent(index_)->params;
    ap.maxSpeed = maxSpeed;
    ap.maxAcceleration = acceleration;
    ap.radius = radius;
    ap.height = height;
    ap.collisionQueryRange = radius * 4.0f;
    ap.pathOptimizationRange = radius * 4.0f;
    system_->crowd()->updateAgentParameters(index_, &ap);
    applied_[0] = maxSpeed;
    applied_[1] = acceleration;
    applied_[2] = radius;
    applied_[3] = height;
}

void NavMeshAgent::BeforeStep(float) {
    dtCrowdAgent* ag = system_->crowd()->getEditableAgent(index_);
    // Someone else moved the object: the agent follows.
    const Vec3 foot = FootPosition();
    if (updatePosition && glm::dot(foot - lastWritten_, foot - lastWritten_) > 1e-6f) {
        Warp(transform().position());
        ag = system_->crowd()->getEditableAgent(index_);
    }
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return;
    bool hold = zeroVelocity_ || isStopped;
    if (!hold && stoppingDistance > 0 && hasDestination_ && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float* c = &ag->cornerVerts[(ag->ncorners - 1) * 3];
        const float dx = c[0] - ag->npos[0], dz = c[2] - ag->npos[2];
        hold = dx * dx + dz * dz <= stoppingDistance * stoppingDistance;
    }
    holding_ = hold;
    if (hold) {
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
    ApplyParams(hold);
}

void NavMeshAgent::AfterStep(float dt) {
    zeroVelocity_ = false;
    const dtCrowdAgent* ag = system_->crowd()->getAgent(index_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return;
    const Vec3 p = V(ag->npos);
    Transform& t = transform();
    // One write of position and rotation, so the world matrix is rebuilt once, when read.
    const bool root = t.parent() == nullptr;
    Quat rot = root ? t.localRotation() : t.rotation();
    bool turned = false;
    if (updateRotation && angularSpeed > 0) {
        const Vec3 v(ag->vel[0], 0, ag->vel[2]);
        if (glm::dot(v, v) > 1e-4f) {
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
        lastWritten_ = p;
    } else if (turned) {
        t.SetRotation(rot);
    }
}

}  // namespace rescate
