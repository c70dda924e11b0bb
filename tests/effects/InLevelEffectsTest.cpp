// The small in-level behaviours, run through the engine: a world built in code or from data,
// frames of 1/60 s, fields and the log read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "effects/PrAutoRotate.h"
#include "effects/PrCopyPosition.h"
#include "effects/PrDebugTime.h"
#include "effects/PrHUDAnimateImageColor.h"
#include "effects/PrHUDAnimateTextColor.h"
#include "effects/PrHUDLerpBar.h"
#include "effects/PrLightCurveAnimator.h"
#include "effects/PrLookToCamera.h"
#include "effects/PrShadowText.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/core/WorldStaging.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

// The light-curve test both sets its base glow and reads the animated glow through this one name,
// so it has to be the same material float that PrLightCurveAnimator writes.
const Name kEmissionFactor{"_EmissionFactor"};

// GoogleTest builds a new fixture for each test, so each starts with an empty World and a clock of
// its own. The log capture is static and outlives a fixture, which is why SetUp clears it: the
// tests that count log lines would otherwise also count those of earlier tests.
class InLevelEffects : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearCapture(); }
    // Steps one frame at a time with a fixed length, so 30 frames are half a second and 60 are one
    // second of game time while the time scale is 1.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60);
    }
    // Builds a world from a JSON array of object nodes and returns the first root, or null for an
    // empty array. Fields are resolved only after the loop has built all the nodes, so a reference
    // by name can point at an object anywhere in the array. The roots are committed to the world
    // last, with their references already filled in.
    GameObject* Load(const std::string& objects) {
        ObjectLoader loader(world, "test.json", false);
        Json doc = Json::parse(objects);
        for (const Json& node : doc) loader.Build(node, nullptr);
        loader.ResolveFields();
        WorldStaging::CommitMany(world, loader.roots());
        return loader.roots().empty() ? nullptr : loader.roots().front();
    }
    World world;
};

// Covers the forms a field can take in data: plain numbers and flags, arrays for vectors and
// colours, a list of [time, value] pairs or one bare number for a curve, an object's name for a
// reference, and "Object:Component" for a reference to a component.
TEST_F(InLevelEffects, FieldsLoadFromDataByTheirNames) {
    Load(R"([{"name": "Target", "position": [1, 2, 3]},
             {"name": "Lamp", "behaviours": [{"type": "Light"}, {"type": "MeshRenderer"},
                {"type": "PrLightCurveAnimator", "active": false, "LightFactor": [[0, 1], [1, 0]], "FactorSpeed": 3,
                 "affectRange": true, "LightMaterial": "Lamp:MeshRenderer"}]},
             {"name": "Hud", "behaviours": [{"type": "Image"}, {"type": "Text"},
                {"type": "PrHUDAnimateImageColor", "targetColor": [1, 0, 0, 1], "Speed": 2, "colorCurve": 0.5},
                {"type": "PrHUDAnimateTextColor", "targetColor": [0, 1, 0, 1], "Speed": 4},
                {"type": "PrHUDLerpBar", "ReferenceGO": "Target", "Speed": 5, "ActualScale": [2, 2, 2]},
                {"type": "PrShadowText", "text": "Target"}]},
             {"name": "Props", "behaviours": [{"type": "PrLookToCamera"},
                {"type": "PrAutoRotate", "Speed": 6, "Direction": [1, 0, 0]},
                {"type": "PrCopyPosition", "targetObject": "Target", "moveToFloor": false, "floorOffset": 0.3},
                {"type": "PrDebugTime", "TimeSpeed": 0.5}]}])");
    // No frame is stepped in this test, so the fields are read as they were loaded, before any
    // per-frame work could change them.
    GameObject* target = world.Find("Target");
    auto* lamp = world.Find("Lamp")->GetComponent<PrLightCurveAnimator>();
    EXPECT_FALSE(lamp->active);
    EXPECT_EQ(lamp->LightFactor.keys().size(), 2u);
    EXPECT_EQ(lamp->FactorSpeed, 3);
    EXPECT_TRUE(lamp->affectRange);
    EXPECT_EQ(lamp->LightMaterial.get(), world.Find("Lamp")->GetComponent<MeshRenderer>());
    GameObject* hud = world.Find("Hud");
    EXPECT_EQ(hud->GetComponent<PrHUDAnimateImageColor>()->targetColor, Color(1, 0, 0, 1));
    EXPECT_EQ(hud->GetComponent<PrHUDAnimateImageColor>()->Speed, 2);
    // A bare number loads as a constant curve: 0.5 comes back even at time 9. The odd time shows
    // that the value does not depend on it.
    EXPECT_EQ(hud->GetComponent<PrHUDAnimateImageColor>()->colorCurve.Evaluate(9), 0.5f);
    EXPECT_EQ(hud->GetComponent<PrHUDAnimateTextColor>()->targetColor, Color(0, 1, 0, 1));
    EXPECT_EQ(hud->GetComponent<PrHUDLerpBar>()->ReferenceGO.get(), target);
    EXPECT_EQ(hud->GetComponent<PrHUDLerpBar>()->ActualScale, Vec3(2));
    EXPECT_EQ(hud->GetComponent<PrShadowText>()->text.get(), target);
    GameObject* props = world.Find("Props");
    EXPECT_NE(props->GetComponent<PrLookToCamera>(), nullptr);
    EXPECT_EQ(props->GetComponent<PrAutoRotate>()->Direction, Vec3(1, 0, 0));
    EXPECT_EQ(props->GetComponent<PrCopyPosition>()->targetObject.get(), target);
    EXPECT_FALSE(props->GetComponent<PrCopyPosition>()->moveToFloor);
    EXPECT_EQ(props->GetComponent<PrCopyPosition>()->floorOffset, 0.3f);
    EXPECT_EQ(props->GetComponent<PrDebugTime>()->TimeSpeed, 0.5f);
}

// Intensity, range and glow are each checked as a share of their starting value, so the test needs
// no knowledge of the random start, only of how it separates the light from the glow.
TEST_F(InLevelEffects, LightCurveFlickersLightRangeAndGlowFromTheirBaseValues) {
    GameObject* go = world.CreateObject("Torch");
    auto* light = go->AddComponent<Light>();
    light->intensity = 2;
    light->range = 5;
    auto* lamp = go->AddComponent<MeshRenderer>();
    lamp->material().SetFloat(kEmissionFactor, 3);
    auto* anim = go->AddComponent<PrLightCurveAnimator>();
    // The ramp is long on purpose: curve time stays far below 100, so the value remains
    // proportional to time. After 30 frames at speed 2 the curve time is 0.5 * 2 = 1, a share of
    // 0.01, to which the light adds its random start.
    anim->LightFactor = Curve::Linear(0, 0, 100, 1);  // the share is a hundredth of the curve time
    anim->FactorSpeed = 2;
    anim->affectRange = true;
    anim->LightMaterial = lamp;
    Frames(30);
    EXPECT_EQ(anim->LightComp.get(), light);
    // The base values must be those from before the animation. By now the live intensity, range
    // and glow have been overwritten for many frames, and scaling from them instead would shrink
    // the result frame by frame.
    EXPECT_EQ(anim->ActualLightFactor, 2);
    EXPECT_EQ(anim->ActualLightRange, 5);
    EXPECT_EQ(anim->ActualLightMaterialFactor, 3);
    EXPECT_GE(anim->randomStart, 0);
    EXPECT_LE(anim->randomStart, 0.9f);
    // Dividing by the base values 2 and 3 recovers the bare curve shares, which makes light and
    // glow comparable.
    float share = light->intensity / 2;
    float glow = lamp->material().GetFloat(kEmissionFactor) / 3;
    EXPECT_GT(glow, 0);
    // Intensity and range have to use the same curve sample, so their shares agree. The light's
    // lead over the glow is at most 2 * 0.9 / 100 = 0.018.
    EXPECT_NEAR(light->range / 5, share, 1e-5);
    // The light runs ahead of the glow by its random start.
    EXPECT_NEAR(share - glow, anim->FactorSpeed * anim->randomStart / 100, 1e-5);
    // Switched off it leaves the light where it was.
    anim->active = false;
    // Taken after the switch-off with no frame between. Had the animation gone on, 30 more frames
    // would add a share of 0.01, or 0.02 of intensity, so the exact comparison would notice.
    float held = light->intensity;
    Frames(30);
    EXPECT_EQ(light->intensity, held);
}

// The object has no Light, so the behaviour has nothing to animate. Ten frames give a repeated
// warning the chance to show up, and the component must be gone by their end.
TEST_F(InLevelEffects, LightCurveWithoutALightWarnsOnceAndRemovesItself) {
    GameObject* go = world.CreateObject("DarkLamp");
    go->AddComponent<PrLightCurveAnimator>()->LightFactor = Curve::Constant(1);
    Frames(10);
    EXPECT_EQ(go->GetComponent<PrLightCurveAnimator>(), nullptr);
    // The object's name runs straight into the message without a space, so the search text has to
    // be written that way too. This count covers all levels; the loop below checks that the one
    // line is a warning.
    EXPECT_EQ(Log::CountContaining("DarkLampDestroying Component..."), 1u);
    size_t warnings = 0;
    for (const LogLine& l : Log::Lines())
        if (l.level == LogLevel::Warning && l.text.ends_with("DarkLampDestroying Component...")) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// The pulse is the curve's value, held to 0..1, of the way from the own colour to the target.
TEST_F(InLevelEffects, HudColourPulsesFromItsOwnColourTowardsTheTarget) {
    // The cases never set targetColor, so this target has to match the components' default, opaque
    // black. The two alphas differ as well, so the pulse is seen in alpha too: at 0.25 red is 1 -
    // 0.25 = 0.75 and alpha is 0.5 + 0.25 * 0.5 = 0.625.
    const Color own(1, 1, 1, 0.5f), target(0, 0, 0, 1);
    struct Case {
        float curve;
        Color expect;
    } cases[] = {
        {0, own},
        {0.25f, Color(0.75f, 0.75f, 0.75f, 0.625f)},
        {1, target},
        {3, target},  // held at the target
        {-1, own},
    };
    // Each case uses a new object whose colours are set before its first frame, because the
    // components keep the colour they find as originalColor and pulse from that.
    for (const Case& c : cases) {
        GameObject* go = world.CreateObject("Warning");
        auto* image = go->AddComponent<ui::Image>();
        auto* text = go->AddComponent<ui::Text>();
        image->color = own;
        text->color = own;
        auto* ic = go->AddComponent<PrHUDAnimateImageColor>();
        auto* tc = go->AddComponent<PrHUDAnimateTextColor>();
        ic->colorCurve = tc->colorCurve = Curve::Constant(c.curve);
        Frames(3);
        EXPECT_EQ(ic->originalColor, own);
        EXPECT_EQ(tc->originalColor, own);
        // Red and alpha are enough here: in both colours red, green and blue are equal, so the
        // other two channels would repeat the red check.
        for (Color got : {image->color, text->color, ic->tempColor, tc->tempColor}) {
            EXPECT_NEAR(got.r, c.expect.r, 1e-5) << c.curve;
            EXPECT_NEAR(got.a, c.expect.a, 1e-5) << c.curve;
        }
        world.DestroyImmediate(go);
    }
    // The curve runs on game time times Speed.
    GameObject* go = world.CreateObject("Timed");
    auto* image = go->AddComponent<ui::Image>();
    auto* ic = go->AddComponent<PrHUDAnimateImageColor>();
    // The curve follows the world's clock, not the object's age. The five cases above already took
    // 15 frames, so after 60 more the time is 1.25 s and the share 1.25 * 10 / 1000 = 0.0125.
    // Counting from the object's creation would give 0.01.
    ic->colorCurve = Curve::Linear(0, 0, 1000, 1);
    ic->Speed = 10;
    Frames(60);
    float share = 1 - image->color.r;
    // The tolerance is one frame of curve time, 10 / 60 / 1000, plus rounding, so it does not
    // matter whether the colour was set just before or just after the clock moved.
    EXPECT_NEAR(share, world.time().time * 10 / 1000, 10.0f / 60 / 1000 + 1e-5);
}

// The first frame copies the reference's scale outright; later frames close a share Speed * frame
// time of the gap that is left.
TEST_F(InLevelEffects, LerpBarStartsAtItsReferenceAndLagsBehindIt) {
    GameObject* health = world.CreateObject("Health");
    health->transform().SetLocalScale({0.5f, 1, 1});
    GameObject* lag = world.CreateObject("Lag");
    auto* bar = lag->AddComponent<PrHUDLerpBar>();
    bar->ReferenceGO = health;
    bar->Speed = 2;
    Frames(1);
    EXPECT_EQ(lag->transform().localScale(), Vec3(0.5f, 1, 1));  // no jump back to full
    health->transform().SetLocalScale({0.1f, 1, 1});
    Frames(1);
    // The share is 2 / 60 of the gap from 0.5 to 0.1, so one frame gives 0.5 - 0.4 * 2 / 60, about
    // 0.487.
    EXPECT_NEAR(bar->ActualScale.x, 0.5f - 0.4f * 2 / 60, 1e-5);
    EXPECT_EQ(lag->transform().localScale(), bar->ActualScale);
    // Each frame leaves 29/30 of the gap. After 180 more frames less than 0.001 remains, well
    // within the tolerance, though the bar only nears its goal and does not land on it.
    Frames(180);
    EXPECT_NEAR(lag->transform().localScale().x, 0.1f, 0.01f);
    // Without a reference the bar stays as it is.
    GameObject* loose = world.CreateObject("Loose");
    // A scale other than 1 is used so that a reset to full size would be seen.
    loose->transform().SetLocalScale({0.7f, 1, 1});
    loose->AddComponent<PrHUDLerpBar>();
    Frames(10);
    EXPECT_EQ(loose->transform().localScale(), Vec3(0.7f, 1, 1));
}

TEST_F(InLevelEffects, ShadowTextCopiesItsTextAndShowsOnlyWhileTheTextIsShown) {
    GameObject* label = world.CreateObject("Ammo");
    auto* labelText = label->AddComponent<ui::Text>();
    labelText->text = "30/90";
    GameObject* shadowGo = world.CreateObject("AmmoShadow");
    auto* shadow = shadowGo->AddComponent<ui::Text>();
    shadowGo->AddComponent<PrShadowText>()->text = label;
    Frames(1);
    EXPECT_EQ(shadow->text, "30/90");
    EXPECT_TRUE(shadow->enabled());
    // The text changes in the same step that hides the label. The shadow must copy it even while
    // hidden, so it is already right when it is shown again.
    labelText->text = "29/90";
    label->SetActive(false);
    Frames(1);
    EXPECT_FALSE(shadow->enabled());
    EXPECT_EQ(shadow->text, "29/90");
    label->SetActive(true);
    Frames(1);
    EXPECT_TRUE(shadow->enabled());
    // A destroyed label counts as not shown: the shadow is switched off, and its component must
    // cope with a reference that no longer leads to an object.
    world.DestroyImmediate(label);
    Frames(1);
    EXPECT_FALSE(shadow->enabled());
}

TEST_F(InLevelEffects, LookToCameraTakesTheMainCamerasRotation) {
    GameObject* plate = world.CreateObject("NamePlate");
    plate->AddComponent<PrLookToCamera>();
    // The plate starts turned, so being left alone can be told from being reset to no rotation.
    Quat start = math::Euler(0, 30, 0);
    plate->transform().SetRotation(start);
    Frames(2);
    EXPECT_LT(math::Angle(plate->transform().rotation(), start), 1e-3f);  // no camera: left alone
    GameObject* cam = world.CreateObject("Camera");
    cam->SetTag(Name("MainCamera"));
    cam->AddComponent<Camera>();
    // Pitch and yaw are both set because the plate takes the camera's whole rotation, not just its
    // heading.
    cam->transform().SetRotation(math::Euler(60, 45, 0));
    Frames(1);
    EXPECT_LT(math::Angle(plate->transform().rotation(), math::Euler(60, 45, 0)), 1e-3f);
}

// The 90 degree tilt makes the object's own up differ from the world's. With the spin on the right
// of the product, the 45 degree turn is about the object's axis; the other order would turn it
// about the world's.
TEST_F(InLevelEffects, AutoRotateSpinsAboutItsOwnAxes) {
    GameObject* pickup = world.CreateObject("Pickup");
    Quat tilted = math::Euler(0, 0, 90);
    pickup->transform().SetRotation(tilted);
    auto* spin = pickup->AddComponent<PrAutoRotate>();
    spin->Speed = 90;
    Frames(30);  // half a second at 90 degrees a second about its own up
    EXPECT_LT(math::Angle(pickup->transform().rotation(), tilted * math::Euler(0, 45, 0)), 0.01f);
}

// With a target, x and z come from it. The height is its own too, unless moveToFloor is set; then
// it is floorOffset itself, 0.1, and not an offset added to the target's 5 or the ring's 4.
TEST_F(InLevelEffects, CopyPositionFollowsAfterTheFrameAndKeepsTheFloorHeight) {
    struct Case {
        bool target;
        bool moveToFloor;
        Vec3 expect;
    } cases[] = {
        {true, true, {3, 0.1f, 7}},
        {true, false, {3, 5, 7}},
        {false, true, {1, 0.1f, 2}},  // no target: still snapped to the floor
        {false, false, {1, 4, 2}},
    };
    GameObject* hero = world.CreateObject("Hero");
    hero->transform().SetPosition({3, 5, 7});
    for (const Case& c : cases) {
        GameObject* ring = world.CreateObject("Ring");
        // Each coordinate differs from the hero's, so the result shows for each axis whether it
        // was copied or kept.
        ring->transform().SetPosition({1, 4, 2});
        auto* copy = ring->AddComponent<PrCopyPosition>();
        if (c.target) copy->targetObject = hero;
        copy->moveToFloor = c.moveToFloor;
        copy->floorOffset = 0.1f;
        Frames(2);
        EXPECT_LT(math::Distance(ring->transform().position(), c.expect), 1e-5f) << c.target << c.moveToFloor;
        world.DestroyImmediate(ring);
    }
}

TEST_F(InLevelEffects, DebugTimeHoldsTheTimeScale) {
    struct Case {
        float speed;
        float expectScale;
    } cases[] = {{0.5f, 0.5f}, {2, 2}, {0, 0}, {-1, 0}};  // time never runs backwards
    for (const Case& c : cases) {
        GameObject* go = world.CreateObject("Debug");
        go->AddComponent<PrDebugTime>()->TimeSpeed = c.speed;
        Frames(1);
        world.time().timeScale = 1;  // something else changes it; the next frame puts it back
        Frames(1);
        EXPECT_EQ(world.time().timeScale, c.expectScale) << c.speed;
        // At scale 0 the clock stands still, so there is no step to measure. At 0.5 one frame adds
        // 1/120 s.
        if (c.expectScale > 0) {
            float before = world.time().time;
            Frames(1);
            EXPECT_NEAR(world.time().time - before, c.expectScale / 60, 1e-4) << c.speed;
        }
        // The cases share one world and its time scale. Left alive, this object would go on
        // writing its own TimeSpeed and compete with the next case's.
        world.DestroyImmediate(go);
    }
}

}  // namespace
}  // namespace rescate::test
