#pragma once
// Where one laid-out element sits on screen: its local units map to pixels by
// screen = origin + local * k (local (0, 0) is the element's pivot).
#include <algorithm>

#include "platform/ui/UiRect.h"

namespace rescate::ui {

struct UiFrame {
    Vec2 origin{0, 0};
    Vec2 k{1, 1};
    UiRect local;

    Vec2 ToScreen(Vec2 p) const { return origin + p * k; }
    Vec2 ToLocal(Vec2 s) const {
        return {k.x != 0 ? (s.x - origin.x) / k.x : 0.0f, k.y != 0 ? (s.y - origin.y) / k.y : 0.0f};
    }
    UiRect screen() const {
        Vec2 a = ToScreen(local.min), b = ToScreen(local.max);
        return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
};

}  // namespace rescate::ui
