/*
 * Turns a radius, a full height and an axis into a Bullet capsule, local triangles or local
 * bounds. The setters refuse bad values and report real changes through ShapeChanged; reflection
 * fills the fields directly, so OnLoaded checks them again.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Reflect.h"
#include "platform/physics/ShapeMesh.h"

namespace rescate {

RESCATE_REFLECT(CapsuleCollider) {
    r.field("radius", &CapsuleCollider::radius_);
    r.field("height", &CapsuleCollider::height_);
    r.field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius == radius_ || !(radius > 0)) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (h == height_ || !(h > 0)) return;
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis == direction_ || axis < 0 || axis > 2) return;
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::OnLoaded(LoadContext& ctx) {
    CheckSurface(ctx, "CapsuleCollider");
    if (!(radius_ > 0)) {
        ctx.field = "CapsuleCollider.radius";
        ctx.Fail("a radius above 0");
    }
    if (!(height_ > 0)) {
        ctx.field = "CapsuleCollider.height";
        ctx.Fail("a height above 0");
    }
    // The axis is later used as a Vec3 index, so a value outside 0 to 2 would reach past the
    // vector.
    if (direction_ < 0 || direction_ > 2) {
        ctx.field = "CapsuleCollider.direction";
        ctx.Fail("0, 1 or 2 (the x, y or z axis)");
    }
}

btCollisionShape* CapsuleCollider::CreateShape(const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    float along = s[direction_];
    // The two cross axes share one radius, so the larger scale wins. Radius 0.5 and height 2 along
    // y at scale (1, 2, 3) give r = 1.5 and a segment of 4 - 3 = 1, since Bullet's capsule height
    // leaves out the caps.
    float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
    float r = radius_ * across;
    // A height below the diameter leaves a sphere, as game engines do.
    float segment = std::max(0.0f, height_ * along - 2 * r);
    if (direction_ == X) return new btCapsuleShapeX(r, segment);
    if (direction_ == Z) return new btCapsuleShapeZ(r, segment);
    return new btCapsuleShape(r, segment);
}

void CapsuleCollider::AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    shape_mesh::AppendCapsule(center(), radius_, std::max(0.0f, height_ - 2 * radius_), direction_, vertices, indices);
}

Bounds CapsuleCollider::LocalBounds() const {
    Vec3 h(radius_);
    // Not less than the radius, so a height below the diameter is bounded as the sphere it
    // becomes.
    h[direction_] = std::max(radius_, height_ * 0.5f);
    return {center() - h, center() + h};
}

}  // namespace rescate
