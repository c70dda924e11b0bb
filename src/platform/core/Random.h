#pragma once
// The one seedable random generator of a run (xoshiro128**), so headless runs repeat exactly.
#include <cstdint>

#include "platform/core/Math.h"

namespace rescate {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // [0, 1]
    float Value();
    // [min, max] for floats
    float Range(float min, float max);
    // [min, max) for ints; min when max <= min
    int Range(int min, int max);
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    Vec3 OnUnitSphere();
    Quat Rotation();

private:
    uint32_t s_[4];
};

}  // namespace rescate
