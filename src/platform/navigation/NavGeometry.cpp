/*
 * Appends triangles, boxes, quads and whole soups to one vertex array and one index array, which
 * stay in step because a shape's indices come from the vertex count at the time it is added.
 * Winding matters throughout, since a triangle must face up to be walkable. Bounds and Hash read
 * whatever has been gathered so far.
 */
#include "platform/navigation/NavGeometry.h"

#include <limits>

#include <glm/mat3x3.hpp>

#include "platform/navigation/NavHash.h"

namespace rescate {

int NavGeometry::AddVertex(const Vec3& p) {
    verts.push_back(p.x);
    verts.push_back(p.y);
    verts.push_back(p.z);
    return vertexCount() - 1;
}

void NavGeometry::AddTriangle(int a, int b, int c) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
}

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    int i = AddVertex(a);
    AddVertex(b);
    AddVertex(c);
    AddTriangle(i, i + 1, i + 2);
}

void NavGeometry::AddTriangleFacingUp(const Vec3& a, const Vec3& b, const Vec3& c) {
    // Recast's up: cross(b - a, c - a).y > 0.
    Vec3 n = glm::cross(b - a, c - a);
    // A vertical triangle has n.y of 0 and keeps its order. Swapping b and c reverses the normal.
    if (n.y < 0)
        AddTriangle(a, c, b);
    else
        AddTriangle(a, b, c);
}

void NavGeometry::AddBox(const Mat4& toWorld, const Vec3& h) {
    int base = vertexCount();
    // The low three bits of i pick the signs of x, y and z: corner 5 (binary 101) lies at +x, -y,
    // +z. The faces table depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        AddVertex(Vec3(toWorld * Vec4(local, 1)));
    }
    // Wound so that the top faces up and the bottom down: only up-facing faces are walkable.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 1, 3, 2},
                                    {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}};
    // A negative determinant means the transform mirrors, which reverses winding and would turn
    // the top face down, so two corners of each triangle are swapped to undo it.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0;
    for (const auto& f : faces) {
        if (mirrored) {
            AddTriangle(base + f[0], base + f[2], base + f[1]);
            AddTriangle(base + f[0], base + f[3], base + f[2]);
        } else {
            AddTriangle(base + f[0], base + f[1], base + f[2]);
            AddTriangle(base + f[0], base + f[2], base + f[3]);
        }
    }
}

void NavGeometry::AddQuad(float minX, float minZ, float maxX, float maxZ, float y) {
    int a = AddVertex({minX, y, minZ});
    int b = AddVertex({minX, y, maxZ});
    int c = AddVertex({maxX, y, maxZ});
    int d = AddVertex({maxX, y, minZ});
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void NavGeometry::Append(const NavGeometry& o) {
    // Taken before the insert: with ten vertices already here, index 2 of `o` becomes 12.
    int base = vertexCount();
    verts.insert(verts.end(), o.verts.begin(), o.verts.end());
    for (int i : o.tris) tris.push_back(base + i);
}

bool NavGeometry::Bounds(Vec3& bmin, Vec3& bmax) const {
    if (verts.empty()) return false;
    bmin = Vec3(std::numeric_limits<float>::max());
    bmax = Vec3(-std::numeric_limits<float>::max());
    for (size_t i = 0; i + 2 < verts.size(); i += 3) {
        Vec3 p{verts[i], verts[i + 1], verts[i + 2]};
        bmin = glm::min(bmin, p);
        bmax = glm::max(bmax, p);
    }
    return true;
}

// Chains vertices, then indices, so the same shape added in another order hashes differently.
uint64_t NavGeometry::Hash(uint64_t seed) const {
    NavHash h(seed);
    h.AddBytes(verts.data(), verts.size() * sizeof(float));
    h.AddBytes(tris.data(), tris.size() * sizeof(int));
    return h.value();
}

}  // namespace rescate
