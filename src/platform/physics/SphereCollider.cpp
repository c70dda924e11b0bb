/*
 * Supplies the sphere-specific parts of a collider. One radius feeds the Bullet shape, the
 * triangles and the local bounds.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Reflect.h"
#include "platform/physics/ShapeMesh.h"

namespace rescate {

RESCATE_REFLECT(SphereCollider) { r.field("radius", &SphereCollider::radius_); }

void SphereCollider::SetRadius(float radius) {
    // Written as a negated test so that NaN is turned away along with zero and negatives.
    if (radius == radius_ || !(radius > 0)) return;
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::OnLoaded(LoadContext& ctx) {
    CheckSurface(ctx, "SphereCollider");
    if (!(radius_ > 0)) {
        ctx.field = "SphereCollider.radius";
        ctx.Fail("a radius above 0");
    }
}

btCollisionShape* SphereCollider::CreateShape(const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    // The largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
    return new btSphereShape(radius_ * std::max(s.x, std::max(s.y, s.z)));
}

void SphereCollider::AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    // A zero-length segment makes the capsule a sphere.
    shape_mesh::AppendCapsule(center(), radius_, 0, 1, vertices, indices);
}

Bounds SphereCollider::LocalBounds() const { return {center() - Vec3(radius_), center() + Vec3(radius_)}; }

}  // namespace rescate
