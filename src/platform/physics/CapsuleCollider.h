/*
 * Describes a capsule by its measurements and builds the physics shape, triangles and bounds from
 * them.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace rescate {

// A capsule along one local axis; `height` is the full length, caps included.
class CapsuleCollider : public Collider {
    RESCATE_CLASS(CapsuleCollider, Collider)
public:
    // The values double as Vec3 component indices, so they must stay 0, 1 and 2.
    enum Direction { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    // A radius of 0 or less is ignored and the old one kept.
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

    void OnLoaded(LoadContext& ctx) override;
    btCollisionShape* CreateShape(const Vec3& scale) const override;
    void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    Bounds LocalBounds() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

}  // namespace rescate
