#include "platform/physics/ShapeMesh.h"

namespace rescate::shape_mesh {
namespace {

// Flips triangles appended since `first` whose normal points towards `inside` (convex shapes).
void OrientOutwards(const Vec3& inside, size_t first, const std::vector<Vec3>& v, std::vector<int>& idx) {
    for (size_t t = first; t + 2 < idx.size(); t += 3) {
        const Vec3& a = v[static_cast<size_t>(idx[t])];
        const Vec3& b = v[static_cast<size_t>(idx[t + 1])];
        const Vec3& c = v[static_cast<size_t>(idx[t + 2])];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
}

}  // namespace

void AppendBox(const Vec3& center, const Vec3& size, std::vector<Vec3>& vertices, std::vector<int>& indices) {
    const int base = static_cast<int>(vertices.size());
    const size_t first = indices.size();
    Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        vertices.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    // Each face as two triangles of corner numbers (bit 0 = +x, bit 1 = +y, bit 2 = +z).
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (auto& f : faces)
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
    OrientOutwards(center, first, vertices, indices);
}

void AppendCapsule(const Vec3& center, float radius, float segment, int axis, std::vector<Vec3>& vertices,
                   std::vector<int>& indices) {
    constexpr int kSegments = 12;  // around the axis
    constexpr int kRings = 3;      // per cap, from the pole to the equator
    const int base = static_cast<int>(vertices.size());
    const size_t first = indices.size();
    // Built along y, then turned by a cyclic swap of coordinates (which keeps the winding).
    auto put = [&](float x, float y, float z) {
        Vec3 p = axis == 0 ? Vec3(y, z, x) : axis == 2 ? Vec3(z, x, y) : Vec3(x, y, z);
        vertices.push_back(center + p);
    };
    float half = segment * 0.5f;
    put(0, half + radius, 0);  // top pole: index 0
    // Rows from the top cap's first ring down to the bottom cap's last ring.
    int rows = 0;
    for (int cap = 0; cap < 2; ++cap)
        for (int r = 1; r <= kRings; ++r) {
            int ring = cap == 0 ? r : kRings + 1 - r;  // 1..kRings then kRings..1
            float lat = (static_cast<float>(ring) / kRings) * (math::kPi * 0.5f);
            float y = std::cos(lat) * radius * (cap == 0 ? 1.0f : -1.0f) + (cap == 0 ? half : -half);
            float rr = std::sin(lat) * radius;
            if (cap == 1 && r == 1 && segment <= 0) continue;  // a sphere shares its equator
            for (int s = 0; s < kSegments; ++s) {
                float a = static_cast<float>(s) / kSegments * 2 * math::kPi;
                put(std::cos(a) * rr, y, std::sin(a) * rr);
            }
            ++rows;
        }
    put(0, -half - radius, 0);  // bottom pole
    const int bottom = static_cast<int>(vertices.size()) - 1 - base;
    auto at = [&](int row, int s) { return base + 1 + row * kSegments + (s % kSegments); };
    for (int s = 0; s < kSegments; ++s) {
        indices.insert(indices.end(), {base, at(0, s), at(0, s + 1)});
        for (int row = 0; row + 1 < rows; ++row)
            indices.insert(indices.end(), {at(row, s), at(row + 1, s), at(row + 1, s + 1), at(row, s), at(row + 1, s + 1),
                                           at(row, s + 1)});
        indices.insert(indices.end(), {base + bottom, at(rows - 1, s + 1), at(rows - 1, s)});
    }
    OrientOutwards(center, first, vertices, indices);
}

}  // namespace rescate::shape_mesh
