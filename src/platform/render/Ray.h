#pragma once
// A half line from a point along a unit direction (screen rays, aiming).
#include "platform/core/Math.h"

namespace rescate {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace rescate
