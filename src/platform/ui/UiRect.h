#pragma once
// An axis-aligned rectangle (min is the bottom-left corner).
#include "platform/core/Math.h"

namespace rescate::ui {

struct UiRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Packs a colour as 0xAABBGGRR.
uint32_t PackColor(const Color& c);

}  // namespace rescate::ui
