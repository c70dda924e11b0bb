/*
 * Turns a list of points into a camera-facing ribbon: the points are brought to world space and
 * handed, with the width and colour blends, to BuildRibbon, which writes the vertices.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"

namespace rescate {

RESCATE_REFLECT(LineRenderer) {
    r.field("positions", &LineRenderer::positions);
    r.field("startWidth", &LineRenderer::startWidth);
    r.field("endWidth", &LineRenderer::endWidth);
    r.field("startColor", &LineRenderer::startColor);
    r.field("endColor", &LineRenderer::endColor);
    r.field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index >= 0 && static_cast<size_t>(index) < positions.size()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < positions.size()) return positions[static_cast<size_t>(index)];
    return Vec3(0);
}

bool LineRenderer::BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) {
    const Transform& t = transform();
    const Mat4& m = t.localToWorld();
    auto point = [&](int i) {
        const Vec3& p = positions[static_cast<size_t>(i)];
        return useWorldSpace ? p : Vec3(m * Vec4(p, 1));
    };
    // Sorts by the midpoint of the two ends: ends at x = 0 and x = 4 give x = 2. With fewer than
    // two points sortPoint is left as it was and BuildRibbon returns false.
    if (positions.size() >= 2) sortPoint = (point(0) + point(static_cast<int>(positions.size()) - 1)) * 0.5f;
    // f is the fraction of the length, not of the point count: points at x = 0, 1 and 4 give the
    // middle one f = 0.25.
    return BuildRibbon(
        out, view, static_cast<int>(positions.size()), point,
        [&](float f) { return math::LerpUnclamped(startWidth, endWidth, f); },
        [&](float f) { return math::Lerp(startColor, endColor, f); });
}

}  // namespace rescate
