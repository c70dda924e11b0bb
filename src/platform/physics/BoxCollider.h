/*
 * A box-shaped collider that supplies its own physics shape, triangles and bounds to the Collider
 * base.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace rescate {

class BoxCollider : public Collider {
    RESCATE_CLASS(BoxCollider, Collider)
public:
    // Full edge lengths in the object's own space.
    const Vec3& size() const { return size_; }
    // Ignored unless every edge is above 0; a real change is reported through ShapeChanged.
    void SetSize(const Vec3& s);

    void OnLoaded(LoadContext& ctx) override;
    btCollisionShape* CreateShape(const Vec3& scale) const override;
    void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    Bounds LocalBounds() const override;

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace rescate
