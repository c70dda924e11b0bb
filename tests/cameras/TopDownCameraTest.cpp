/*
 * Runs PrTopDownCamera on a small rig, where a root object follows the target and an offset child
 * carries the lens. Tests set fields or start shakes, advance the World by frames, and read back
 * positions, timers and the lens culling mask. Timings are counted in frames of a sixtieth of a
 * second.
 */
#include <gtest/gtest.h>

#include "cameras/PrTopDownCamera.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/core/AssetDatabase.h"

namespace rescate::test {
namespace {

class TopDownCamera : public ::testing::Test {
protected:
    // The target is created but not assigned to the camera, so a test that wants following must
    // set TargetToFollow itself.
    void SetUp() override {
        GameObject* rig = world.CreateObject("Rig");
        offset = world.CreateObject("Offset", rig);
        target = world.CreateObject("Hero");
        cam = rig->AddComponent<PrTopDownCamera>();
        cam->CameraOffset = offset;
        lens = world.CreateObject("Camera", offset)->AddComponent<Camera>();
    }
    Vec3 RigPos() const { return cam->transform().position(); }

    World world;
    PrTopDownCamera* cam = nullptr;
    GameObject* offset = nullptr;
    GameObject* target = nullptr;
    Camera* lens = nullptr;
};

}  // namespace

TEST_F(TopDownCamera, FollowsTheTargetAndEasesTheHeight) {
    cam->TargetToFollow = target;
    cam->TargetHeight = 10;
    target->transform().SetPosition({6, 0, 3});
    world.RunFrames(600);
    EXPECT_NEAR(math::Distance(RigPos(), Vec3(6, 0, 3)), 0, 1e-3f);
    // Height shows up as the offset's local z, and a TargetHeight of 10 settles at 9.
    EXPECT_NEAR(offset->transform().localPosition().z, 9, 1e-3f);
    // A factor above 1 lands on the target in one frame.
    cam->FollowSpeed = 100;
    target->transform().SetPosition({-4, 0, 0});
    world.RunFrames(1);
    EXPECT_NEAR(math::Distance(RigPos(), Vec3(-4, 0, 0)), 0, 1e-5f);
}

TEST_F(TopDownCamera, ExplosionShakeFadesAndEndsAfterItsTime) {
    cam->ExplosionShake(5, 1);
    world.RunFrames(1);
    EXPECT_TRUE(cam->isExpShaking);
    EXPECT_GT(math::Magnitude(RigPos()), 0.0f);  // shakes without a target
    // The strength limits each axis separately, so the whole displacement can be longer than 5.
    for (float c : {cam->randomShakePos.x, cam->randomShakePos.y, cam->randomShakePos.z}) EXPECT_LE(std::fabs(c), 5);
    world.RunFrames(60);  // one second: time left has just gone below zero
    EXPECT_TRUE(cam->isExpShaking);
    // The flag falls one frame after the time runs out, and the timer is then back at its full
    // second, ready for the next shake.
    world.RunFrames(1);
    EXPECT_FALSE(cam->isExpShaking);
    EXPECT_FLOAT_EQ(cam->actualExpShakeTimer, 1);
}

TEST_F(TopDownCamera, NormalShakeWaitsForAnExplosionShake) {
    cam->Start();
    cam->ExplosionShake(5, 0.5f);
    cam->Shake(1, 0.2f);
    // The explosion lasts 0.5 s, about 30 frames, so after 20 the normal shake must not have used
    // up any time. After 40 it has run for some 9 frames, 0.15 s of its 0.2 s, and is still going.
    world.RunFrames(20);
    EXPECT_FLOAT_EQ(cam->actualShakeTimer, 0.2f);
    world.RunFrames(20);  // explosion over after 31 frames
    EXPECT_FALSE(cam->isExpShaking);
    EXPECT_LT(cam->actualShakeTimer, 0.2f);
    EXPECT_TRUE(cam->isShaking);
}

TEST_F(TopDownCamera, BloodKeyToggles) {
    ScriptedInput script;
    script.Add({0, {}, {}, {{Key::B, true}}, {}});
    script.Add({1, {}, {}, {{Key::B, false}}, {}});
    script.Add({2, {}, {}, {{Key::B, true}}, {}});
    Input::Of(world).SetScript(&script);
    const int blood = 1 << world.assets().LayerFromName("Blood");
    world.RunFrames(1);
    EXPECT_FALSE(cam->showBlood);
    EXPECT_EQ(lens->cullingMask & blood, 0);
    // Putting the one cleared bit back restores the full mask, which proves no other layer was
    // hidden.
    EXPECT_EQ(lens->cullingMask | blood, -1);  // only that layer
    // These two frames hold the release and the second press; without the release the key would
    // simply stay down.
    world.RunFrames(2);
    EXPECT_TRUE(cam->showBlood);
    EXPECT_EQ(lens->cullingMask, -1);
}

}  // namespace rescate::test
