/*
 * Runs the light fade and the timed removal in small worlds of their own and checks the frame on
 * which each ends. Frames last 1/16 s, which a float holds exactly, so limits can be tested
 * without rounding. The timer either destroys its object or only deactivates it for reuse, and can
 * leave an effect in its place.
 */
#include <gtest/gtest.h>

#include "effects/PrDestroyTimer.h"
#include "effects/PrLightAnimator.h"
#include "platform/core/World.h"

namespace rescate::test {
namespace {

TEST(LightAnimator, FadesFromTheStartValueAndStopsAtTheEnd) {
    struct Case {
        float initial, end, timer;
        int frames;      // frames until it stops
        float stopped;   // Factor when it stopped
    } cases[] = {{2, 0, 16, 2, 0}, {0.5f, 1, 1, 1, 0.5f - 1.0f / 16}, {2, 1.5f, 4, 2, 1.5f}};
    // A step lowers Factor by Timer / 16: from 2 with Timer 4 it goes to 1.75, then 1.5, and
    // stops. A start of 0.5, already below an end of 1, still takes one step to 0.4375.
    for (const Case& c : cases) {
        World world;
        auto* a = world.CreateObject("Light")->AddComponent<PrLightAnimator>();
        a->initialFactor = c.initial;
        a->EndFactor = c.end;
        a->Timer = c.timer;
        a->AnimateLight(true);
        EXPECT_EQ(a->Factor, c.initial);
        int frames = 0;
        // The cap turns a fade that fails to stop into a wrong count instead of an endless loop.
        while (a->Animate && frames < 100) {
            world.Step(1.0f / 16);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.initial;
        EXPECT_FLOAT_EQ(a->Factor, c.stopped) << c.initial;
    }
}

TEST(DestroyTimer, EndsItsObjectOnceMoreThanItsTimeHasPassed) {
    for (bool pooled : {false, true}) {
        World world;
        GameObject* go = world.CreateObject("Piece");
        auto* t = go->AddComponent<PrDestroyTimer>();
        t->DestroyTime = 10;
        t->UseObjectPooling = pooled;
        // Ref turns empty when the object is destroyed, while go would dangle, so go is used only
        // once ref has been checked.
        Ref<GameObject> ref = go;
        world.RunFrames(160, 1.0f / 16);  // exactly 10 s: not yet
        ASSERT_TRUE(ref);
        EXPECT_TRUE(go->activeSelf());
        world.RunFrames(1, 1.0f / 16);
        if (pooled) {
            ASSERT_TRUE(ref);
            EXPECT_FALSE(go->activeSelf());
        } else {
            EXPECT_FALSE(ref);
        }
    }
}

TEST(DestroyTimer, LeavesItsEffectBehind) {
    World world;
    GameObject* fxTemplate = world.CreateTemplate("Smoke");
    GameObject* go = world.CreateObject("Barrel");
    GameObject* at = world.CreateObject("FxPos", go);
    at->transform().SetLocalPosition(Vec3(0, 2, 0));
    auto* t = go->AddComponent<PrDestroyTimer>();
    t->UseObjectPooling = true;
    t->DestroyFX = fxTemplate;
    t->DestroyFXPos = at;
    t->DestroyTime = 0.1f;
    world.RunFrames(1, 1.0f / 16);
    ASSERT_TRUE(t->ActualDestroyFX);
    EXPECT_FALSE(t->ActualDestroyFX->activeSelf());
    // The barrel moves after the hidden effect was made, so the expected (3, 2, 0) shows that the
    // effect takes the place of FxPos at the end and not at its creation.
    go->transform().SetPosition(Vec3(3, 0, 0));
    world.RunFrames(1, 1.0f / 16);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(t->ActualDestroyFX->activeSelf());
    EXPECT_EQ(t->ActualDestroyFX->transform().position(), Vec3(3, 2, 0));
    world.DestroyTemplate(fxTemplate);
}

}  // namespace
}  // namespace rescate::test
