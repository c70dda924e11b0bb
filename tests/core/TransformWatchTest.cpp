// The physics hears of every watched transform that moved, also when characters are posed over
// the cores and their bones carry bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Jobs.h"
#include "platform/core/World.h"

namespace rescate::test {
namespace {

TEST(TransformWatch, BonesMovedFromJobsAreEachTakenOnce) {
    World world;
    TransformWatch watch;
    // Characters of a few bones each, as a big mission has them.
    constexpr int kCharacters = 3000, kBones = 4;
    std::vector<Transform*> bones;
    for (int c = 0; c < kCharacters; ++c) {
        Transform* parent = &world.CreateObject("Character")->transform();
        for (int b = 0; b < kBones; ++b) {
            Transform& bone = world.CreateObject("Bone")->transform();
            bone.SetParent(parent, false);
            watch.Watch(bone);
            bones.push_back(&bone);
            parent = &bone;
        }
    }
    std::vector<Transform*> taken;
    watch.Take(taken);
    Jobs::SetThreads(0);
    for (int frame = 1; frame <= 3; ++frame) {
        Jobs::For(kCharacters, 4, [&](int b, int e) {
            for (int c = b; c < e; ++c)
                for (int k = 0; k < kBones; ++k)
                    bones[static_cast<size_t>(c * kBones + k)]->SetLocalPositionAndRotation(
                        Vec3(static_cast<float>(frame), 0, 0), math::Identity);
        });
        watch.Take(taken);
        ASSERT_EQ(taken.size(), bones.size()) << "frame " << frame;
        std::sort(taken.begin(), taken.end());
        std::vector<Transform*> expected = bones;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(taken, expected) << "frame " << frame;
        // Taken ones are clean: a bone's world pose already holds this frame's move.
        EXPECT_FLOAT_EQ(bones.back()->position().x, static_cast<float>(kBones * frame));
    }
    for (Transform* t : bones) watch.Unwatch(*t);
}

}  // namespace
}  // namespace rescate::test
