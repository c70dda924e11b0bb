/*
 * Turns vertex and index lists into a Bullet triangle-mesh shape, plain triangles and a bounding
 * box. Loading, replacing the mesh and making a shape each run Check on the lists. The first
 * CreateShape builds one bounding tree at the mesh's own size, and later calls only wrap that tree
 * in a scaled shape. The tree reads the vertex and index arrays in place, so the arrays must stay
 * put for as long as it is in use.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Reflect.h"

namespace rescate {

struct MeshShapeData {
    btTriangleIndexVertexArray array;
    std::unique_ptr<btBvhTriangleMeshShape> mesh;
};

RESCATE_REFLECT(MeshCollider) {
    r.field("vertices", &MeshCollider::vertices_);
    r.field("indices", &MeshCollider::indices_);
}

MeshCollider::MeshCollider() = default;
// Defined here because deleting data_ needs the complete MeshShapeData, which the header only
// names.
MeshCollider::~MeshCollider() = default;

std::string MeshCollider::Check(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    if (indices.empty()) return "at least one triangle (three indices)";
    if (indices.size() % 3 != 0) return "three indices per triangle, got " + std::to_string(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size())
            return "indices below the vertex count " + std::to_string(vertices.size()) + ", got " +
                   std::to_string(indices[i]) + " at " + std::to_string(i);
    for (const Vec3& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "finite vertices";
    return {};
}

bool MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    if (!Check(vertices, indices).empty()) return false;
    // The old tree stays alive until the world has swapped to a shape over the new one.
    std::unique_ptr<MeshShapeData> old = std::move(data_);
    // Moving a vector hands over its buffer, so the old tree's pointers still reach the old data
    // through these locals during the swap.
    std::vector<Vec3> oldVertices = std::exchange(vertices_, std::move(vertices));
    std::vector<int> oldIndices = std::exchange(indices_, std::move(indices));
    ShapeChanged();
    return true;
}

void MeshCollider::OnLoaded(LoadContext& ctx) {
    CheckSurface(ctx, "MeshCollider");
    std::string problem = Check(vertices_, indices_);
    if (problem.empty()) return;
    ctx.field = vertices_.empty() ? "MeshCollider.vertices" : "MeshCollider.indices";
    ctx.Fail(problem);
}

btCollisionShape* MeshCollider::CreateShape(const Vec3& scale) const {
    if (!Check(vertices_, indices_).empty()) return nullptr;
    if (!data_) {
        data_ = std::make_unique<MeshShapeData>();
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(indices_.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(vertices_.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices_.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        data_->array.addIndexedMesh(part, PHY_INTEGER);
        data_->mesh = std::make_unique<btBvhTriangleMeshShape>(&data_->array, true);
    }
    // The caller owns this wrapper but not the tree inside it, which stays with data_; shapes at
    // different scales share it.
    return new btScaledBvhTriangleMeshShape(data_->mesh.get(), btVector3(scale.x, scale.y, scale.z));
}

void MeshCollider::AppendLocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    // Taken before anything is appended: with 8 vertices already in the list, index 2 becomes 10.
    int base = static_cast<int>(vertices.size());
    for (const Vec3& v : vertices_) vertices.push_back(v + center());
    for (int i : indices_) indices.push_back(base + i);
}

Bounds MeshCollider::LocalBounds() const {
    if (vertices_.empty()) return {center(), center()};
    // Starts at a real vertex, since starting at zero would stretch the box of an off-centre mesh
    // to the origin.
    Bounds b{vertices_[0], vertices_[0]};
    for (const Vec3& v : vertices_) b.Encapsulate(v);
    b.min += center();
    b.max += center();
    return b;
}

}  // namespace rescate
