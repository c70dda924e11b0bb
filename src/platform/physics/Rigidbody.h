#pragma once
// A body moved by the physics engine (dynamic) or by its transform (kinematic). It carries the
// solid colliders of its object and of children that have no body of their own.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/physics/ForceMode.h"

class btCompoundShape;
class btRigidBody;

namespace rescate {

class PhysicsWorld;

class Rigidbody : public Behaviour {
    RESCATE_CLASS(Rigidbody, Behaviour)
public:
    ~Rigidbody() override;
    float mass() const { return mass_; }
    void SetMass(float m);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool k);
    int constraints() const { return constraints_; }
    void SetConstraints(int bits);
    bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool freeze);

    // Metres per second; radians per second about each world axis.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    Vec3 worldCenterOfMass() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position` with `force` at the centre falling linearly to zero at
    // `radius` (0: no falloff, any distance). The push direction is taken from a centre lowered
    // by `upwardsModifier`, which throws bodies upwards.
    void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic motion to a pose, reached at the next fixed step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnLoaded(LoadContext& ctx) override;

    int slot() const { return slot_; }

private:
    friend class PhysicsWorld;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = kFreezeNone;
    // Kept while the body is not in the world (and its start values when it enters).
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    int slot_ = -1;
    // The Bullet body and compound of the last time in the world, owned here until the next
    // (a pooled projectile fired again, a ragdoll bone): entering the world allocates nothing.
    btRigidBody* spareBody_ = nullptr;
    btCompoundShape* spareCompound_ = nullptr;
};

}  // namespace rescate
