#pragma once
// A triangle soup in world space: the static geometry a navigation mesh is built from.
// A triangle is walkable when it faces up (counter-clockwise seen from above, as Recast
// counts it) and is no steeper than the agent slope.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace rescate {

struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex, metres
    std::vector<int> tris;     // three vertex indices per triangle

    int vertexCount() const { return static_cast<int>(verts.size() / 3); }
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
    bool empty() const { return tris.empty(); }

    int AddVertex(const Vec3& p);
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void AddTriangle(int a, int b, int c);  // indices of vertices already added
    // Adds the triangle turned to face up if it faces down (for meshes of unknown winding).
    void AddTriangleFacingUp(const Vec3& a, const Vec3& b, const Vec3& c);
    // A box of half extents `half` placed by `toWorld` (12 triangles).
    void AddBox(const Mat4& toWorld, const Vec3& half);
    void AddBox(const Vec3& center, const Vec3& half) { AddBox(math::TRS(center, math::Identity, math::One), half); }
    // A horizontal rectangle at height y (a floor), 2 triangles.
    void AddQuad(float minX, float minZ, float maxX, float maxZ, float y);
    void Append(const NavGeometry& other);

    // Bounds of every vertex; false when empty.
    bool Bounds(Vec3& bmin, Vec3& bmax) const;
    uint64_t Hash(uint64_t seed) const;
};

}  // namespace rescate
