#pragma once
// A static triangle mesh given in data: vertices in the object's own space and three indices
// per triangle. Only for colliders without a moving body (level geometry).
#include <memory>
#include <string>

#include "platform/physics/Collider.h"

namespace rescate {

class MeshCollider : public Collider {
    RESCATE_CLASS(MeshCollider, Collider)
public:
    MeshCollider();
    ~MeshCollider() override;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    // Replaces the mesh; false (and nothing changed) when it is not a valid triangle list.
    bool SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    // Empty when the mesh is valid, else what is wrong with it.
    static std::string Check(const std::vector<Vec3>& vertices, const std::vector<int>& indices);

    void OnLoaded(LoadContext& ctx) override;
    btCollisionShape* CreateShape(const Vec3& scale) const override;
    void AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    Bounds LocalBounds() const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    // Bullet's mesh and tree over vertices_/indices_, built on first use; shapes point into it.
    mutable std::unique_ptr<struct MeshShapeData> data_;
};

}  // namespace rescate
