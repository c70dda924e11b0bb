/*
 * Gives one box size in three forms: a scaled Bullet shape for physics, and unscaled triangles and
 * bounds for callers that apply the object's transform themselves.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Reflect.h"
#include "platform/physics/ShapeMesh.h"

namespace rescate {

RESCATE_REFLECT(BoxCollider) { r.field("size", &BoxCollider::size_); }

void BoxCollider::SetSize(const Vec3& s) {
    if (s == size_ || !(s.x > 0 && s.y > 0 && s.z > 0)) return;
    size_ = s;
    ShapeChanged();
}

void BoxCollider::OnLoaded(LoadContext& ctx) {
    CheckSurface(ctx, "BoxCollider");
    // Reflection fills size_ directly, past SetSize, so the check is repeated here.
    if (!(size_.x > 0 && size_.y > 0 && size_.z > 0)) {
        ctx.field = "BoxCollider.size";
        ctx.Fail("every edge length above 0");
    }
}

btCollisionShape* BoxCollider::CreateShape(const Vec3& scale) const {
    Vec3 h = glm::abs(size_ * scale) * 0.5f;
    auto* box = new btBoxShape(btVector3(h.x, h.y, h.z));
    // The margin is a tenth of the smallest half edge, capped at 0.04: a half edge of 0.1 gives
    // 0.01, one of 0.5 gives 0.04.
    box->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.1f));
    return box;
}

void BoxCollider::AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    shape_mesh::AppendBox(center(), size_, vertices, indices);
}

Bounds BoxCollider::LocalBounds() const { return {center() - size_ * 0.5f, center() + size_ * 0.5f}; }

}  // namespace rescate
