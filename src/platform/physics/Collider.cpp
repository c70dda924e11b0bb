/*
 * Holds what colliders share: surface values, world-space bounds and triangles made from the
 * derived class's local ones, and notices to the physics world. The setters skip values that
 * change nothing, since a real change goes through ShapeChanged, which discards the shape built
 * ahead and has the physics world update a collider it already holds.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

RESCATE_REFLECT(Collider) {
    r.field("isTrigger", &Collider::isTrigger_);
    r.field("center", &Collider::center_);
    r.field("friction", &Collider::friction_);
    r.field("bounciness", &Collider::bounciness_);
}

void Collider::SetFriction(float f) {
    if (!(f >= 0) || f == friction_) return;
    friction_ = f;
    ShapeChanged();
}

void Collider::SetBounciness(float b) {
    // Clamped before the comparison, so setting 1.5 on a collider already at 1 changes nothing.
    b = math::Clamp01(b);
    if (b == bounciness_) return;
    bounciness_ = b;
    ShapeChanged();
}

void Collider::CheckSurface(LoadContext& ctx, const char* cls) const {
    if (!(friction_ >= 0)) {
        ctx.field = std::string(cls) + ".friction";
        ctx.Fail("a friction of 0 or more");
    }
    if (!(bounciness_ >= 0 && bounciness_ <= 1)) {
        ctx.field = std::string(cls) + ".bounciness";
        ctx.Fail("a bounciness from 0 to 1");
    }
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& c) {
    if (center_ == c) return;
    center_ = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

Bounds Collider::bounds() const {
    Bounds local = LocalBounds();
    const Mat4& m = transform().localToWorld();
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick max or min for x, y and z, so 5 gives (max, min, max). All
        // eight corners are needed because a rotation can make any of them the outermost.
        Vec3 c((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
               (i & 4) ? local.max.z : local.min.z);
        Vec3 w = Vec3(m * Vec4(c, 1));
        // The first corner seeds the box; growing the default one would drag in the origin.
        if (i == 0)
            out.min = out.max = w;
        else
            out.Encapsulate(w);
    }
    return out;
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    size_t first = vertices.size();
    size_t firstIndex = indices.size();
    AppendLocalTriangles(vertices, indices);
    const Mat4& m = transform().localToWorld();
    // Only vertices added by this call are transformed; what the caller already had in the list
    // stays as it is.
    for (size_t i = first; i < vertices.size(); ++i) vertices[i] = Vec3(m * Vec4(vertices[i], 1));
    // A mirroring scale turns the triangles inside out; keep them facing outwards.
    if (glm::determinant(glm::mat3(m)) < 0)
        for (size_t t = firstIndex; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
}

void Collider::OnEnable() { PhysicsWorld::Of(world()).ColliderEnabled(*this); }

void Collider::OnDisable() {
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->ColliderDisabled(*this);
}

Collider::~Collider() {
    delete spareShape_;
    delete spareObject_;
}

void Collider::PrepareShape() {
    // Nothing is built when the collider already has a proxy or a spare. The scale is stored with
    // the shape because the shape fits only that scale.
    if (proxy_ >= 0 || spareShape_) return;
    spareScale_ = transform().lossyScale();
    spareShape_ = CreateShape(spareScale_);
}

void Collider::ShapeChanged() {
    // The spare was built from the old values, so it goes even when there is no proxy to update.
    delete spareShape_;
    spareShape_ = nullptr;
    if (proxy_ < 0) return;
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->ColliderChanged(*this);
}

}  // namespace rescate
