#pragma once
// A ribbon left behind a moving object: a point is added whenever the object has moved
// `minVertexDistance`, and points older than `time` seconds fall away. Clear() empties it
// (a pooled projectile starts afresh).
#include <array>

#include "platform/render/Renderer.h"

namespace rescate {

class TrailRenderer : public Renderer {
    RESCATE_CLASS(TrailRenderer, Renderer)
public:
    TrailRenderer() : Renderer(RenderKind::Trail) {}
    float time = 0.5f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.2f;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    bool emitting = true;

    void Clear();
    int positionCount() const { return count_; }

    void OnEnable() override;
    void LateUpdate() override;
    void OnPoolReset() override { Clear(); }
    bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) override;

private:
    static constexpr int kCapacity = 256;
    struct Point {
        Vec3 position;
        float born;
    };
    const Point& At(int i) const { return points_[static_cast<size_t>((head_ + i) % kCapacity)]; }
    void Push(const Vec3& p, float now);
    std::array<Point, kCapacity> points_{};
    int head_ = 0, count_ = 0;
};

}  // namespace rescate
