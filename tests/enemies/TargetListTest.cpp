// The shared target list's nearest search picks what walking the whole list picks.
#include <gtest/gtest.h>

#include <random>

#include "enemies/TargetList.h"
#include "platform/core/World.h"
#include "support/CountingNew.h"

namespace rescate::test {
namespace {

constexpr float kEye = 1.6f;

// The walk every enemy did on its own list: strictly nearer than the last pick wins.
TargetList::Pick Walk(const std::vector<Ref<GameObject>>& refs, const Vec3& from, float bound) {
    TargetList::Pick best{-1, bound};
    for (size_t i = 0; i < refs.size(); ++i) {
        GameObject* go = refs[i].get();
        if (!go) continue;
        const float d = math::Distance(from, go->transform().position() + Vec3(0, kEye, 0));
        if (d < best.distance) best = {static_cast<int>(i), d};
    }
    return best;
}

struct Crowd {
    int targets;
    float spread;  // metres either way
    bool stacked;  // pairs on the same spot: ties to settle
};

class TargetListPicks : public ::testing::TestWithParam<Crowd> {};

TEST_P(TargetListPicks, SameAsWalkingTheWholeList) {
    World world;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(-GetParam().spread, GetParam().spread);
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < GetParam().targets; ++i) {
        GameObject* go = world.CreateObject("Target");
        const Vec3 p = GetParam().stacked && i % 2 == 1 ? refs.back()->transform().position()
                                                         : Vec3(std::round(at(rng)), at(rng) * 0.01f, std::round(at(rng)));
        go->transform().SetPosition(p);
        refs.emplace_back(go);
    }
    // A destroyed target stays in the list as a dead handle.
    world.Destroy(refs[3].get());
    world.RunFrames(1);
    TargetList list(refs, kEye);
    ASSERT_TRUE(list.Holds(refs));
    list.Index(world.time().frameCount);
    const float spread = GetParam().spread;
    std::uniform_real_distribution<float> from(-spread * 1.5f, spread * 1.5f);
    for (int q = 0; q < 400; ++q) {
        const Vec3 p(std::round(from(rng)), kEye, std::round(from(rng)));
        for (float bound : {9999.0f, 999.0f, 12.0f, 0.5f}) {
            const TargetList::Pick want = Walk(refs, p, bound), got = list.Closest(p, bound);
            ASSERT_EQ(got.index, want.index) << "from " << p.x << "," << p.z << " bound " << bound;
            if (want.index >= 0) {
                ASSERT_EQ(got.distance, want.distance);
            }
        }
    }
}

// A list made ready for a side's crowd takes any such crowd later, wherever it stands, and
// indexes it without the heap: the fight swaps lists, it never grows them.
TEST_P(TargetListPicks, ReservedRoomTakesAnyCrowdWithoutTheHeap) {
    World world;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-GetParam().spread, GetParam().spread);
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < GetParam().targets; ++i) refs.emplace_back(world.CreateObject("Target"));
    TargetList list({}, kEye);
    list.Reserve(refs.size());
    // Spread wide, in a line, and on one spot: the grid's shape differs every time.
    const Vec3 stretch[] = {{1, 0, 1}, {1, 0, 0.001f}, {0.001f, 0, 1}, {0, 0, 0}};
    for (const Vec3& s : stretch) {
        for (const Ref<GameObject>& r : refs) r->transform().SetPosition(Vec3(at(rng), 0, at(rng)) * s);
        for (const Ref<GameObject>& r : refs) (void)r->transform().position();
        StartCountingAllocations();
        list.Reset(refs);
        list.Index(world.time().frameCount);
        EXPECT_EQ(StopCountingAllocations(), 0) << "stretched " << s.x << "," << s.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Enemy, TargetListPicks,
                         ::testing::Values(Crowd{10, 20, false}, Crowd{300, 100, false}, Crowd{300, 100, true},
                                           Crowd{200, 3, true}, Crowd{500, 1000, false}));

TEST(TargetList, HoldsOnlyTheSameTargetsInTheSameOrder) {
    World world;
    Ref<GameObject> a = world.CreateObject("A"), b = world.CreateObject("B");
    TargetList list({a, b}, kEye);
    EXPECT_TRUE(list.Holds({a, b}));
    EXPECT_FALSE(list.Holds({b, a}));
    EXPECT_FALSE(list.Holds({a}));
}

}  // namespace
}  // namespace rescate::test
