// The seeded generator's helpers draw their parts in a fixed order (x, then y, then z), so a run
// gives the same state whichever compiler built it.
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace rescate::test {
namespace {

TEST(Random, VectorsAndRotationsDrawTheirPartsInOrder) {
    for (uint64_t seed : {1ull, 7ull, 123456789ull}) {
        Random a(seed), b(seed);
        Quat q = a.Rotation();
        float x = b.Range(0.0f, 360.0f), y = b.Range(0.0f, 360.0f), z = b.Range(0.0f, 360.0f);
        Quat want = math::Euler(x, y, z);
        EXPECT_EQ(q.x, want.x) << seed;
        EXPECT_EQ(q.y, want.y) << seed;
        EXPECT_EQ(q.z, want.z) << seed;
        EXPECT_EQ(q.w, want.w) << seed;
        // The circle's first try inside it is the one kept; its parts come x first.
        Vec2 c = a.InsideUnitCircle();
        for (;;) {
            float cx = b.Range(-1.0f, 1.0f), cy = b.Range(-1.0f, 1.0f);
            if (cx * cx + cy * cy <= 1.0f) {
                EXPECT_EQ(c, Vec2(cx, cy)) << seed;
                break;
            }
        }
        Vec3 s = a.InsideUnitSphere();
        for (;;) {
            float sx = b.Range(-1.0f, 1.0f), sy = b.Range(-1.0f, 1.0f), sz = b.Range(-1.0f, 1.0f);
            if (sx * sx + sy * sy + sz * sz <= 1.0f) {
                EXPECT_EQ(s, Vec3(sx, sy, sz)) << seed;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace rescate::test
