#pragma once
// The base of every collider: a shape on its object's layer, solid or a trigger, moving with
// the Rigidbody on its object or the nearest parent that has one, otherwise static.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/physics/Bounds.h"

class btCollisionObject;
class btCollisionShape;

namespace rescate {

class Rigidbody;
class PhysicsWorld;

class Collider : public Behaviour {
    RESCATE_CLASS(Collider, Behaviour)
public:
    ~Collider() override;
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Shape offset in the object's own space (before its scale is applied).
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& c);

    // Surface: friction 0 slides freely (the two sides' values multiply); bounciness 0 to 1
    // (the bouncier side counts). A body takes the lowest friction and highest bounciness of
    // its colliders.
    float friction() const { return friction_; }
    void SetFriction(float f);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);

    // The body this collider moves with: on its object or the nearest parent; null when static.
    Rigidbody* attachedRigidbody() const;

    // World-space box around the shape.
    Bounds bounds() const;
    // Appends the shape as world-space triangles (three indices per triangle, counted from the
    // start of `vertices`); round shapes come out as coarse polyhedra. For navigation meshes.
    void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    void OnEnable() override;
    void OnDisable() override;

    // --- used by the physics world --------------------------------------------------------
    // The shape in the object's own space, scaled by `scale` (the object's world scale),
    // with `center` applied by the caller. Owned by the caller.
    virtual btCollisionShape* CreateShape(const Vec3& scale) const = 0;
    // Makes the shape of a collider switched off now, so switching it on later (a ragdoll's
    // bones at death) allocates nothing. Kept until the size or the scale changes.
    void PrepareShape();
    // The shape in the object's own unscaled space, as triangles (center applied).
    // The outward side of a triangle (a, b, c) is cross(b - a, c - a).
    virtual void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
    // Box around the shape in the object's own unscaled space (center applied).
    virtual Bounds LocalBounds() const = 0;
    int proxyIndex() const { return proxy_; }

protected:
    // Called by the shapes when a size changes at run time (crouching resizes a capsule).
    void ShapeChanged();
    // Fails the load on a negative friction or a bounciness outside 0..1.
    void CheckSurface(LoadContext& ctx, const char* cls) const;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.6f;
    float bounciness_ = 0;
    int proxy_ = -1;  // slot in the physics world while registered
    // The shape of the last registration, for the next one at the same scale (a ragdoll's
    // bones, a pooled projectile): owned here while unregistered.
    btCollisionShape* spareShape_ = nullptr;
    Vec3 spareScale_{0};
    btCollisionObject* spareObject_ = nullptr;  // a static collider's or a trigger's own object
};

}  // namespace rescate
