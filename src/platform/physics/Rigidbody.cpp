/*
 * Lets game code configure, move and push one simulated body. Enabling registers the component
 * with PhysicsWorld; from then on its slot leads to the Bullet body, which is looked up afresh on
 * each call. A change of settings is stored in a field first and then announced through
 * BodyChanged, while velocities, forces and torques go straight to Bullet and wake the body. With
 * no Bullet body, a velocity is still kept in its field, but a force or torque is dropped.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace rescate {

RESCATE_REFLECT(Rigidbody) {
    r.field("mass", &Rigidbody::mass_);
    r.field("drag", &Rigidbody::drag_);
    r.field("angularDrag", &Rigidbody::angularDrag_);
    r.field("useGravity", &Rigidbody::useGravity_);
    r.field("isKinematic", &Rigidbody::isKinematic_);
    r.field("constraints", &Rigidbody::constraints_);
    r.field("velocity", &Rigidbody::velocity_);
    r.field("angularVelocity", &Rigidbody::angularVelocity_);
}

// The two spares are raw pointers owned by this component. Either may be null, which delete
// accepts.
Rigidbody::~Rigidbody() {
    delete spareBody_;
    delete spareCompound_;
}

void Rigidbody::OnLoaded(LoadContext& ctx) {
    // Written as a negated test so that a NaN mass fails too; mass_ <= 0 would let it through.
    if (!(mass_ > 0)) {
        ctx.field = "Rigidbody.mass";
        ctx.Fail("a mass above 0");
    }
    if (drag_ < 0 || angularDrag_ < 0) {
        ctx.field = drag_ < 0 ? "Rigidbody.drag" : "Rigidbody.angularDrag";
        ctx.Fail("a drag of 0 or more");
    }
    // Any bit outside the mask fails: 1 is refused, while 16 + 32 + 64 = 112 passes.
    if (constraints_ & ~kFreezeAll) {
        ctx.field = "Rigidbody.constraints";
        ctx.Fail("freeze bits 2 to 64 (positions x, y, z = 2, 4, 8; rotations x, y, z = 16, 32, 64)");
    }
}

// Of() makes the physics world when there is none yet. OnDisable only looks for an existing one,
// so disabling never creates a world just to leave it.
void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).BodyEnabled(*this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyDisabled(*this);
}

}  // namespace rescate

// ---------------------------------------------------------------------------------------------
// Run-time access; while the body is in the world Bullet holds the truth.

namespace rescate {

using namespace physics_detail;

namespace {
// Null while the component has no slot or the world has no physics. The pointer is borrowed from
// the slot's record, so callers use it at once and do not store it.
btRigidBody* BulletBody(const Rigidbody& rb) {
    if (rb.slot() < 0) return nullptr;
    PhysicsWorld* pw = rb.world().system<PhysicsWorld>();
    return pw ? pw->impl().bodies[static_cast<size_t>(rb.slot())].body.get() : nullptr;
}
bool Dynamic(const Rigidbody& rb) { return !rb.isKinematic(); }
}  // namespace

void Rigidbody::SetMass(float m) {
    if (!(m > 0) || m == mass_) return;
    mass_ = m;
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
}

void Rigidbody::SetDrag(float d) {
    // With 0 as the first argument, std::max also turns a NaN into 0, as it does a negative drag.
    drag_ = std::max(0.0f, d);
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
}

void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool g) {
    if (g == useGravity_) return;
    useGravity_ = g;
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
}

void Rigidbody::SetKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    // Cleared on a switch in either direction and before BodyChanged, so a body that turns dynamic
    // again does not find an old speed in these fields.
    velocity_ = angularVelocity_ = Vec3(0);
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
}

void Rigidbody::SetConstraints(int bits) {
    bits &= kFreezeAll;
    if (bits == constraints_) return;
    constraints_ = bits;
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyChanged(*this);
    // Frozen axes stop at once.
    if (btRigidBody* b = BulletBody(*this)) {
        // The factors are read after BodyChanged has been told of the new bits. A factor of 0
        // removes the speed on that axis and 1 leaves it: (3, 5, 0) times (1, 0, 1) gives (3, 0,
        // 0).
        b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

Vec3 Rigidbody::velocity() const {
    // A registered kinematic body reports zero, even if SetVelocity has stored something else in
    // the field.
    if (btRigidBody* b = BulletBody(*this)) return Dynamic(*this) ? Gl(b->getLinearVelocity()) : Vec3(0);
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!Finite(v)) return;  // a NaN would spread through the whole scene
    velocity_ = v;
    if (btRigidBody* b = BulletBody(*this); b && Dynamic(*this)) {
        // Setting a velocity bypasses Bullet's own use of the factor, so frozen axes are masked
        // here. The wake-up matters because Bullet does not move a sleeping body.
        b->setLinearVelocity(Bt(v) * b->getLinearFactor());
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = BulletBody(*this)) return Dynamic(*this) ? Gl(b->getAngularVelocity()) : Vec3(0);
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!Finite(w)) return;  // a NaN would spread through the whole scene
    angularVelocity_ = w;
    if (btRigidBody* b = BulletBody(*this); b && Dynamic(*this)) {
        b->setAngularVelocity(Bt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // Without a slot there is no computed centre of mass, so the object's own position stands in
    // for it.
    if (slot() < 0) return transform().position();
    PhysicsWorld* pw = world().system<PhysicsWorld>();
    if (!pw) return transform().position();
    const PhysicsWorld::Impl& m = pw->impl();
    const physics_detail::Body& b = m.bodies[static_cast<size_t>(slot())];
    // Bullet's pose is the truth for a body it moves; a parked one is where its transform is.
    return Gl(b.inWorld ? b.body->getWorldTransform().getOrigin() : m.BodyPose(b).getOrigin());
}

// Force and Acceleration add to Bullet's force total and act over the step; Impulse and
// VelocityChange alter the velocity at once. Acceleration multiplies by the mass that Bullet later
// divides out: 3 on a mass of 10 applies 30 and still accelerates by 3.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    btRigidBody* b = BulletBody(*this);
    if (!b || !Dynamic(*this) || !Finite(force)) return;
    btVector3 f = Bt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) { AddForce(transform().rotation() * force, mode); }

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* b = BulletBody(*this);
    if (!b || !Dynamic(*this) || !Finite(torque)) return;
    btVector3 t = Bt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Inverting the world inverse inertia gives the inertia itself, the rotational counterpart
        // of multiplying by mass, so the torque yields the requested angular acceleration whatever
        // the body's shape.
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) { AddTorque(transform().rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    btRigidBody* b = BulletBody(*this);
    if (!b || !Dynamic(*this) || !Finite(force) || !Finite(position)) return;
    btVector3 f = Bt(force);
    // Bullet takes the lever arm relative to the centre of mass, which is the origin of its body,
    // not the object's transform.
    btVector3 rel = Bt(position) - b->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Sent as an impulse so that the offset also spins the body. A change of 2 on a mass of 5
        // becomes an impulse of 10, which moves the centre by 2; the spin still depends on the
        // inertia.
        case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
    }
    b->activate(true);
}

// Strength falls linearly from the full force at the blast point to nothing at the radius: force
// 100, radius 10 and distance 4 give 60. A radius of 0 or less means no falloff and no limit. The
// push acts on the centre of mass, so it adds no spin.
void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    btRigidBody* b = BulletBody(*this);
    if (!b || !Dynamic(*this) || !std::isfinite(force) || !Finite(position)) return;
    Vec3 com = Gl(b->getWorldTransform().getOrigin());
    float dist = math::Distance(com, position);
    if (radius > 0 && dist >= radius) return;
    float strength = radius > 0 ? force * (1 - dist / radius) : force;
    // Lowering the centre tilts only the direction upwards; the falloff above still uses the real
    // position. A body 3 to the side with a modifier of 3 is pushed at 45 degrees.
    Vec3 centre = position - Vec3(0, upwardsModifier, 0);
    Vec3 dir = math::Normalized(com - centre);
    if (dir == Vec3(0)) dir = math::Up;
    AddForce(dir * strength, mode);
}

// Both moves write the transform, not the Bullet body; the physics world watches transforms and
// takes up the change when it syncs.
void Rigidbody::MovePosition(const Vec3& p) { transform().SetPosition(p); }
void Rigidbody::MoveRotation(const Quat& q) { transform().SetRotation(q); }

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BulletBody(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BulletBody(*this)) b->activate(true);
}

}  // namespace rescate
