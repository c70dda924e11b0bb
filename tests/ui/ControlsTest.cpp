/*
 * Tests the touch button and the slider through simulated input, plus a cloned button whose action
 * must follow the clone. In the shared scene the Player object receives everything: the Counter's
 * value shows presses, the Probe's noArgCalls shows releases, and its lastInt shows the latest
 * slider value reported. The slider cases also pin down rounding and clamping.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchButton.h"

#include "UiFixture.h"
#include "support/Probe.h"

namespace rescate::test {
namespace {

// A use button sending Bump on press and EnemyDead on release, and a 0..10 slider 400 wide
// whose fill follows its value and which reports changes to the probe.
const char* kControls = R"([
  {"name": "Player", "behaviours": [{"type": "Probe"}, {"type": "Counter"}]},
  {"name": "C", "behaviours": [{"type": "Canvas"}], "children": [
    {"name": "Use", "behaviours": [
       {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-100, 100]},
       {"type": "Image"},
       {"type": "TouchButton", "target": "Player", "pressMessage": "Bump", "releaseMessage": "EnemyDead",
        "heldButton": "Use"}]},
    {"name": "Volume", "behaviours": [
       {"type": "RectTransform", "sizeDelta": [400, 20]},
       {"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "fillRect": "C/Volume/Fill",
        "onValueChanged": [{"target": "Player", "method": "ApplyDamage"}]}],
     "children": [{"name": "Fill", "behaviours": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}]}]}
  ]}
])";

class Controls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Load(kControls);
        Frame();
        probe = Get<Probe>("Player");
        counter = Get<Counter>("Player");
    }
    Probe* probe = nullptr;
    Counter* counter = nullptr;
};

TEST_F(Controls, TouchButtonSendsItsOperationsOnPressAndReleaseAndHoldsItsButton) {
    // The button is anchored to the bottom-right corner of the 1280x720 screen and moved by (-100,
    // 100), which puts its centre here.
    Vec2 at{1180, 100};
    Touch(1, at, 0);
    EXPECT_EQ(counter->value, 1);
    EXPECT_EQ(probe->noArgCalls, 0);
    Touch(1, at, 2);
    EXPECT_TRUE(Input::Of(world).GetButton(Name("Use")));
    EXPECT_EQ(counter->value, 1);  // held, not repeated
    // Released off the button still ends the hold.
    Touch(1, {600, 600}, 3);
    EXPECT_EQ(probe->noArgCalls, 1);
    // The release is sent during the touch's own frame, but the virtual button is only read as up
    // in the next one.
    Frame();
    EXPECT_FALSE(Input::Of(world).GetButton(Name("Use")));

    // Neither the press nor the release may get through, so both counts stay at 1.
    Get<ui::TouchButton>("C/Use")->interactable = false;
    Touch(2, at, 0);
    Touch(2, at, 3);
    EXPECT_EQ(counter->value, 1);
    EXPECT_EQ(probe->noArgCalls, 1);
}

TEST_F(Controls, TouchButtonHiddenWhilePressedEndsTheHold) {
    Touch(1, {1180, 100}, 0);
    // No frame runs before the check: hiding the button sends the release message at once. The
    // touch that ends later must not send a second one.
    world.Find("C/Use")->SetActive(false);
    EXPECT_EQ(probe->noArgCalls, 1);
    Touch(1, {1180, 100}, 3);
    EXPECT_EQ(probe->noArgCalls, 1);  // once only
    Frame();
    EXPECT_FALSE(Input::Of(world).GetButton(Name("Use")));
}

TEST_F(Controls, TouchButtonWhoseTargetIsGoneDoesNothing) {
    // The scene still names Player as the target, so press and release find no receiver. The empty
    // log shows this is not reported as an error.
    world.DestroyImmediate(world.Find("Player"));
    Touch(1, {1180, 100}, 0);
    Touch(1, {1180, 100}, 3);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(Controls, SliderFollowsTheDragAndReportsItsValue) {
    auto* slider = Get<ui::Slider>("C/Volume");
    // The slider spans x 440..840.
    struct Case {
        // Value is (x - 440) / 400 * 10: 540 gives 2.5, rounded to 3; 640 gives 5; 400 gives -1,
        // clamped to 0; 900 gives 11.5, clamped to 10.
        float x;
        float value;
    } cases[] = {{540, 3}, {640, 5}, {400, 0}, {900, 10}};  // rounded to whole numbers, clamped
    // 130 of 400 units is 3.25, which rounds to 3.
    Mouse({440 + 130, 360}, true);
    EXPECT_EQ(slider->value, 3);
    for (const Case& c : cases) {
        Mouse({c.x, 360}, true);
        EXPECT_EQ(slider->value, c.value) << c.x;
        // The scene's action has no argument of its own, so the probe receives the slider's value.
        EXPECT_EQ(probe->lastInt, static_cast<int>(c.value)) << c.x;
    }
    Mouse({900, 360}, false);
    slider->SetValue(2.5f);
    Frame();
    EXPECT_EQ(slider->value, 3);  // whole numbers round to nearest, half away from zero
    ui::UiRect fill = ScreenRect("C/Volume/Fill");
    EXPECT_NEAR(fill.min.x, 440, 0.01f);
    // The fill covers the rounded 3 out of 10, not 2.5: 120 units, ending at x 560.
    EXPECT_NEAR(fill.max.x, 440 + 400 * 0.3f, 0.01f);
}

TEST_F(UiTest, ClonedButtonCallsTheCloneOfItsTarget) {
    // A HUD built inside a character: its button targets the character's own behaviour.
    Load(R"([{"name": "Hero", "behaviours": [{"type": "Counter"}], "children": [
      {"name": "Hud", "behaviours": [{"type": "Canvas"}], "children": [
        {"name": "Reload", "behaviours": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Hero", "method": "Bump"}]}]}]}]}])");
    GameObject* hero = world.Find("Hero");
    GameObject* clone = world.Instantiate(*hero);
    // Both HUDs would sit at the same place, so the original is switched off and only the clone's
    // button can take the click. A button still tied to the original would bump the wrong counter.
    hero->SetActive(false);
    Frame();
    Click({640, 360});
    EXPECT_EQ(clone->GetComponent<Counter>()->value, 1);
    EXPECT_EQ(hero->GetComponent<Counter>()->value, 0);
}

}  // namespace
}  // namespace rescate::test
