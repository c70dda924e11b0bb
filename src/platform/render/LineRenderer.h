#pragma once
// A ribbon through a list of points, turned to face the camera, with widths and colours
// blended from start to end. Texture u runs 0..1 along the whole line (beams tile it).
#include <vector>

#include "platform/render/Renderer.h"

namespace rescate {

class LineRenderer : public Renderer {
    RESCATE_CLASS(LineRenderer, Renderer)
public:
    LineRenderer() : Renderer(RenderKind::Line) {}
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;  // otherwise the points are in the object's own space

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }

    bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) override;
};

// Writes a camera-facing ribbon; shared by lines and trails. `point(i)` gives world points,
// `width(t)` and `color(t)` the values at the fraction t of the length.
template <class P, class W, class C>
bool BuildRibbon(DynamicGeometry& out, const ViewInfo& view, int count, P point, W width, C color) {
    if (count < 2) return false;
    float total = 0;
    for (int i = 1; i < count; ++i) total += math::Distance(point(i - 1), point(i));
    if (total <= 1e-6f) return false;
    uint32_t first = out.base();
    float run = 0;
    for (int i = 0; i < count; ++i) {
        Vec3 p = point(i);
        if (i > 0) run += math::Distance(point(i - 1), p);
        Vec3 along = i + 1 < count ? point(i + 1) - p : p - point(i - 1);
        Vec3 side = glm::cross(along, p - view.position);
        float len = glm::length(side);
        side = len > 1e-6f ? side / len : view.right;
        float t = run / total;
        Vec3 h = side * (width(t) * 0.5f);
        uint32_t rgba = PackColor(color(t));
        out.Vertex(p - h, {t, 0}, rgba);
        out.Vertex(p + h, {t, 1}, rgba);
    }
    out.StripIndices(first, static_cast<uint32_t>(count));
    return true;
}

}  // namespace rescate
