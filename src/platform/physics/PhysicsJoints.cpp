// Cone-twist joints of PhysicsWorld: built once both bodies are in the world, rebuilt when a
// body's shape changes, and projected back together after a step when asked.
#include <algorithm>

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

using namespace physics_detail;

namespace {
// A frame whose x is the twist axis and y the swing axis, both in world space.
btMatrix3x3 JointBasis(const Vec3& twist, const Vec3& swing) {
    Vec3 x = glm::length(twist) > 1e-6f ? glm::normalize(twist) : math::Right;
    Vec3 z = glm::cross(x, swing);
    // A swing axis along the twist axis (set from code) would leave no frame: pick another.
    if (glm::length(z) < 1e-6f) z = glm::cross(x, std::fabs(x.y) < 0.9f ? math::Up : math::Right);
    z = glm::normalize(z);
    Vec3 y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

void PhysicsWorld::JointEnabled(CharacterJoint& j) {
    Impl& m = *impl_;
    if (j.registered_) return;
    j.registered_ = true;
    j.built_ = false;
    Joint rec;
    rec.joint = &j;
    j.record_ = static_cast<int>(m.joints.size());
    m.joints.push_back(std::move(rec));
}

void PhysicsWorld::JointDisabled(CharacterJoint& j) {
    Impl& m = *impl_;
    if (!j.registered_) return;
    const int i = j.record_;
    if (i >= 0 && static_cast<size_t>(i) < m.joints.size() && m.joints[static_cast<size_t>(i)].joint == &j) {
        m.DropJoint(i);
        // The record stays, empty, so the others keep their order; they close up now and then.
        m.joints[static_cast<size_t>(i)].joint = nullptr;
        ++m.deadJoints;
        if (m.deadJoints > 64 && m.deadJoints * 2 > m.joints.size()) m.CompactJoints();
    }
    j.registered_ = false;
    j.built_ = false;
    j.record_ = -1;
}

void PhysicsWorld::Impl::DropJoint(int record) {
    Joint& j = joints[static_cast<size_t>(record)];
    if (!j.constraint) return;
    // Only a joint in the world pins its ends; dropping one out of it changes no parking.
    const bool pinned = j.inWorld;
    if (pinned) dynamics->removeConstraint(j.constraint.get());
    j.inWorld = false;
    j.constraint.reset();
    for (int end : {j.bodyA, j.bodyB}) {
        if (end < 0) continue;
        std::vector<int>& held = bodies[static_cast<size_t>(end)].joints;
        held.erase(std::remove(held.begin(), held.end(), record), held.end());
    }
    if (j.joint) j.joint->built_ = false;
    if (pinned) parkingChanged = true;  // what it pinned may wait outside again
}

void PhysicsWorld::Impl::DropJointsOf(int body) {
    while (!bodies[static_cast<size_t>(body)].joints.empty()) DropJoint(bodies[static_cast<size_t>(body)].joints.back());
}

void PhysicsWorld::Impl::CompactJoints() {
    size_t w = 0;
    for (size_t r = 0; r < joints.size(); ++r) {
        if (!joints[r].joint) continue;
        if (w != r) joints[w] = std::move(joints[r]);
        joints[w].joint->record_ = static_cast<int>(w);
        ++w;
    }
    joints.resize(w);
    deadJoints = 0;
    for (Body& b : bodies) b.joints.clear();
    for (size_t i = 0; i < joints.size(); ++i) {
        const Joint& j = joints[i];
        if (!j.constraint) continue;
        bodies[static_cast<size_t>(j.bodyA)].joints.push_back(static_cast<int>(i));
        if (j.bodyB >= 0) bodies[static_cast<size_t>(j.bodyB)].joints.push_back(static_cast<int>(i));
    }
}

bool PhysicsWorld::Impl::JointWanted(const Joint& j) const {
    return !Parkable(j.bodyA) || (j.bodyB >= 0 && !Parkable(j.bodyB));
}

void PhysicsWorld::Impl::SettleParking() {
    parkingChanged = false;
    for (Body& b : bodies) b.pinned = false;
    for (const Joint& j : joints) {
        if (!j.constraint || !JointWanted(j)) continue;
        bodies[static_cast<size_t>(j.bodyA)].pinned = true;
        if (j.bodyB >= 0) bodies[static_cast<size_t>(j.bodyB)].pinned = true;
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Body& b = bodies[i];
        if (!b.rb) continue;
        const bool park = Parkable(static_cast<int>(i)) && !b.pinned;
        if (park && !b.parked) Park(static_cast<int>(i));
        else if (!park && b.parked) Unpark(static_cast<int>(i));
    }
    for (Joint& j : joints) {
        if (!j.constraint) continue;
        const bool want = JointWanted(j);
        if (want == j.inWorld) continue;
        if (want) dynamics->addConstraint(j.constraint.get(), true);
        else dynamics->removeConstraint(j.constraint.get());
        j.inWorld = want;
    }
}

void PhysicsWorld::Impl::BuildJoints() {
    if (parkingChanged) SettleParking();
    // A parked body's Bullet pose is where it was parked; its transform says where it is.
    auto pose = [this](const Body& b) { return b.inWorld ? b.body->getWorldTransform() : BodyPose(b); };
    for (size_t record = 0; record < joints.size(); ++record) {
        Joint& j = joints[record];
        if (j.constraint || !j.joint) continue;
        CharacterJoint& cj = *j.joint;
        Rigidbody* ra = cj.GetComponent<Rigidbody>();
        Rigidbody* rb = cj.connectedBody.get();
        if (!ra || ra->slot() < 0) continue;
        if (!cj.connectedBody.unset() && (!rb || rb->slot() < 0)) continue;
        Transform& t = cj.transform();
        btTransform world(JointBasis(t.TransformDirection(cj.axis), t.TransformDirection(cj.swingAxis)),
                          Bt(t.TransformPoint(cj.anchor)));
        // Bullet's twist range is symmetric: centre it between the low and high limits by
        // turning the connected side's frame about the twist axis.
        float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f * math::kDeg2Rad;
        btTransform worldB = world * btTransform(btQuaternion(btVector3(1, 0, 0), mid));
        Body& A = bodies[static_cast<size_t>(ra->slot())];
        btTransform frameA = pose(A).inverse() * world;
        if (rb) {
            Body& B = bodies[static_cast<size_t>(rb->slot())];
            btTransform frameB = pose(B).inverse() * worldB;
            j.constraint = std::make_unique<btConeTwistConstraint>(*A.body, *B.body, frameA, frameB);
            j.bodyB = rb->slot();
        } else {
            frameA = pose(A).inverse() * worldB;
            j.constraint = std::make_unique<btConeTwistConstraint>(*A.body, frameA);
            j.bodyB = -1;
        }
        j.bodyA = ra->slot();
        bodies[static_cast<size_t>(j.bodyA)].joints.push_back(static_cast<int>(record));
        if (j.bodyB >= 0) bodies[static_cast<size_t>(j.bodyB)].joints.push_back(static_cast<int>(record));
        float twist = (cj.highTwistLimit - cj.lowTwistLimit) * 0.5f;
        // Bullet's first swing span turns about the frame's z, the second about its y.
        j.constraint->setLimit(cj.swing2Limit * math::kDeg2Rad, cj.swing1Limit * math::kDeg2Rad, twist * math::kDeg2Rad);
        j.inWorld = JointWanted(j);
        if (j.inWorld) {
            // Both ends must be in the world for Bullet to hold them together.
            for (int end : {j.bodyA, j.bodyB}) {
                if (end < 0) continue;
                bodies[static_cast<size_t>(end)].pinned = true;
                if (bodies[static_cast<size_t>(end)].parked) Unpark(end);
            }
            dynamics->addConstraint(j.constraint.get(), true);
        }
        cj.built_ = true;
    }
}

void PhysicsWorld::Impl::ProjectJoints() {
    for (Joint& j : joints) {
        // Out of the world, both ends wait kinematic: nothing to pull together.
        if (!j.inWorld || !j.joint->enableProjection || j.bodyB < 0) continue;
        Body& A = bodies[static_cast<size_t>(j.bodyA)];
        Body& B = bodies[static_cast<size_t>(j.bodyB)];
        if (!A.dynamic) continue;
        btVector3 pa = A.body->getWorldTransform() * j.constraint->getAFrame().getOrigin();
        btVector3 pb = B.body->getWorldTransform() * j.constraint->getBFrame().getOrigin();
        btVector3 gap = pb - pa;
        if (gap.length() <= j.joint->projectionDistance) continue;
        // Move the joint's own body so the two anchors meet again, as game engines project.
        btTransform w = A.body->getWorldTransform();
        w.setOrigin(w.getOrigin() + gap);
        A.body->setWorldTransform(w);
        A.body->setLinearVelocity(B.body->getLinearVelocity());
        Quat q = Gl(w.getRotation());
        Transform& t = A.rb->transform();
        t.SetPositionAndRotation(Gl(w.getOrigin()) - q * A.com, q);
        A.lastPosition = t.position();
        A.lastRotation = t.rotation();
    }
}

}  // namespace rescate
