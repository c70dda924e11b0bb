/*
 * Declares the engine-backed side of CharacterWorld, which the character controller steps against.
 * It holds a reference to its controller and reaches every component through it, using the private
 * lookups at each call. The small state below bridges calls: it stands in for a missing body and
 * remembers the root motion switch.
 */
#pragma once
// CharacterWorld on the engine's physics, animator, cameras and on-screen sticks, found on
// the character's object at creation. Missing pieces read as "nothing there".
#include <vector>

#include "character/CharacterWorld.h"
#include "platform/physics/RaycastHit.h"

namespace rescate {

class PrTopDownCharController;

class EngineCharacterWorld : public CharacterWorld {
public:
    // Stores the reference and looks nothing up, so components may be added to the object
    // afterwards.
    explicit EngineCharacterWorld(PrTopDownCharController& owner);

    bool Raycast(const Vec3& origin, const Vec3& direction, float length, uint32_t layerMask, Vec3* point) override;
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float length) override;
    Vec3 gravity() const override;
    Vec3 velocity() const override;
    void SetVelocity(const Vec3& v) override;
    void AddForce(const Vec3& force) override;
    void FreezeRotation() override;
    float capsuleRadius() const override;
    float capsuleHeight() const override;
    Vec3 capsuleCenter() const override;
    void SetCapsule(float height, const Vec3& center) override;
    void SetFloat(Name name, float target, float dampTime, float dt) override;
    void SetBool(Name name, bool value) override;
    void SetTrigger(Name name) override;
    Name CurrentState() const override;
    void SetApplyRootMotion(bool on) override;
    void SetAnimatorSpeed(float speed) override;
    Vec3 rootMotionDelta() const override;
    bool mainCameraExists() const override;
    GameObject* CameraUnder(GameObject& rig) const override;
    bool PointerRay(Vec3& origin, Vec3& direction) const override;
    Vec2 StickValue(const Ref<Behaviour>& stick) const override;
    bool StickPresent(const Ref<Behaviour>& stick) const override;
    void SetMaterialColor(const Ref<Behaviour>& renderer, Name property, const Color& c) override;

private:
    // Writing `class` here declares the type in the namespace, which spares this header the
    // component includes.
    class Animator* animator() const;
    class CapsuleCollider* capsule() const;
    class Rigidbody* body() const;
    bool IsOwn(const RaycastHit& hit) const;

    // Not owned; the controller must outlive this object.
    PrTopDownCharController& owner_;
    // Valid only within one Raycast, since the next refills it.
    std::vector<RaycastHit> hits_;  // reused by every query
    // Starts on, so an animator's displacement counts until SetApplyRootMotion(false).
    bool rootMotion_ = true;
    Vec3 velocity_{0};  // without a body
};

}  // namespace rescate
