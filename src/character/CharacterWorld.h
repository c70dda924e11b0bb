#pragma once
// What the character controller asks of physics, animation, cameras and on-screen sticks.
// The controller's movement arithmetic runs against this narrow interface only, so it can
// be stepped without the physics engine; EngineCharacterWorld is the real one.
#include <cstdint>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Names.h"

namespace rescate {

class Behaviour;
class GameObject;

class CharacterWorld {
public:
    virtual ~CharacterWorld() = default;

    // --- physics queries (the character's own colliders are never hit) --------------------
    // True on a hit within `length` metres; `point` gets the hit point when given.
    virtual bool Raycast(const Vec3& origin, const Vec3& direction, float length, uint32_t layerMask,
                         Vec3* point) = 0;
    // A sphere of `radius` swept from `origin` along `direction` over `length` metres, all layers.
    virtual bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float length) = 0;
    virtual Vec3 gravity() const = 0;  // metres per second squared

    // --- the character's body ----------------------------------------------------------------
    virtual Vec3 velocity() const = 0;  // metres per second
    virtual void SetVelocity(const Vec3& v) = 0;
    virtual void AddForce(const Vec3& force) = 0;  // newtons, applied over the next step
    virtual void FreezeRotation() = 0;

    // --- the capsule (object space, metres) ------------------------------------------------
    virtual float capsuleRadius() const = 0;
    virtual float capsuleHeight() const = 0;
    virtual Vec3 capsuleCenter() const = 0;
    virtual void SetCapsule(float height, const Vec3& center) = 0;

    // --- the animator -------------------------------------------------------------------------
    // Moves a float toward `target`, smoothed over `dampTime` seconds, advanced by `dt`.
    virtual void SetFloat(Name name, float target, float dampTime, float dt) = 0;
    virtual void SetBool(Name name, bool value) = 0;
    virtual void SetTrigger(Name name) = 0;
    virtual Name CurrentState() const = 0;  // layer 0
    virtual void SetApplyRootMotion(bool on) = 0;
    virtual void SetAnimatorSpeed(float speed) = 0;
    virtual Vec3 rootMotionDelta() const = 0;  // world metres of the last animation step

    // --- cameras, pointer, sticks, renderers ------------------------------------------------
    virtual bool mainCameraExists() const = 0;
    // The camera object on `rig` or below it; null when there is none.
    virtual GameObject* CameraUnder(GameObject& rig) const = 0;
    // A ray from the main camera through the pointer (or touch); false without one.
    virtual bool PointerRay(Vec3& origin, Vec3& direction) const = 0;
    // Horizontal and vertical value of an on-screen stick, each -1..1; zero when absent.
    virtual Vec2 StickValue(const Ref<Behaviour>& stick) const = 0;
    virtual bool StickPresent(const Ref<Behaviour>& stick) const = 0;
    virtual void SetMaterialColor(const Ref<Behaviour>& renderer, Name property, const Color& c) = 0;
};

}  // namespace rescate
