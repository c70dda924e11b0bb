#pragma once
#include "platform/physics/Collider.h"

namespace rescate {

class SphereCollider : public Collider {
    RESCATE_CLASS(SphereCollider, Collider)
public:
    // In the object's own space; the largest component of the world scale applies.
    float radius() const { return radius_; }
    void SetRadius(float r);

    void OnLoaded(LoadContext& ctx) override;
    btCollisionShape* CreateShape(const Vec3& scale) const override;
    void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    Bounds LocalBounds() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace rescate
