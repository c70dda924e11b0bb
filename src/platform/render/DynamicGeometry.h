#pragma once
// Camera-dependent triangles rebuilt every frame (lines, trails, particles, 3D text, blob
// shadows), in world space. The buffers keep their capacity, so steady frames allocate nothing.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace rescate {

struct DynVertex {
    Vec3 position;
    Vec2 uv;
    uint32_t rgba;  // 0xAABBGGRR
};

struct ViewInfo {
    Vec3 position, right, up, forward;
};

inline uint32_t PackColor(const Color& c) {
    auto b = [](float v) { return static_cast<uint32_t>(math::Clamp01(v) * 255.0f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

class DynamicGeometry {
public:
    std::vector<DynVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    uint32_t base() const { return static_cast<uint32_t>(vertices.size()); }
    void Vertex(const Vec3& p, Vec2 uv, uint32_t rgba) { vertices.push_back({p, uv, rgba}); }
    // Four corners in order around the quad: (0,0), (1,0), (1,1), (0,1) in uv.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, uint32_t rgba, Vec2 uv0 = {0, 0},
              Vec2 uv1 = {1, 1}) {
        uint32_t i = base();
        Vertex(a, {uv0.x, uv0.y}, rgba);
        Vertex(b, {uv1.x, uv0.y}, rgba);
        Vertex(c, {uv1.x, uv1.y}, rgba);
        Vertex(d, {uv0.x, uv1.y}, rgba);
        indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    // A strip of quads between consecutive pairs of vertices pushed from `first`.
    void StripIndices(uint32_t first, uint32_t pairs) {
        for (uint32_t k = 0; k + 1 < pairs; ++k) {
            uint32_t a = first + k * 2;
            indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
};

}  // namespace rescate
