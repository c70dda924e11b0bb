/*
 * Drives a button in a small JSON scene with simulated mouse and touch input and checks when its
 * bound action runs. The evidence is mostly a Probe's running total: a click that gets through
 * adds 7 to hits, so the expected values climb 7, 14, 21 within a test. Other tests look at
 * pointer capture, the log line for an unanswered action, and the tint of the image.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include "UiFixture.h"
#include "support/Probe.h"

namespace rescate::test {
namespace {

// A 200x100 button in the middle of a 1280x720 canvas, bound to Probe.ApplyDamage(7).
const char* kMenu = R"([
  {"name": "Target", "behaviours": [{"type": "Probe"}]},
  {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
    {"name": "Play", "behaviours": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image", "color": [0.2, 0.4, 1, 1]},
      {"type": "Button", "onClick": [{"target": "Target", "method": "ApplyDamage", "arg": 7}]}
    ], "children": [
      {"name": "Label", "behaviours": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Play", "raycastTarget": true}
      ]}
    ]}
  ]}
])";

class ButtonClick : public UiTest {
protected:
    // The scene must be loaded before the lookups, because the pointers refer to objects it
    // creates.
    void SetUp() override {
        UiTest::SetUp();
        Load(kMenu);
        Frame();
        probe = Get<Probe>("Target");
        button = Get<ui::Button>("Canvas/Play");
    }
    Probe* probe = nullptr;
    ui::Button* button = nullptr;
};

TEST_F(ButtonClick, PressAndReleaseOverItCallsTheBoundMethodWithItsArgument) {
    Click({640, 360});
    EXPECT_EQ(probe->hits, 7);
    EXPECT_EQ(probe->lastInt, 7);
    // On its label (a child that stops pointers), the press still reaches the button.
    Click({700, 380});
    EXPECT_EQ(probe->hits, 14);
}

TEST_F(ButtonClick, NothingHappensUnlessPressAndReleaseAreBothOverAnInteractableButton) {
    struct Case {
        const char* what;
        // The button covers x 540..740 and y 310..410, so x 741 misses it by one unit.
        Vec2 press, release;
        bool interactable;
    } cases[] = {
        {"outside", {100, 100}, {100, 100}, true},
        {"just past the right edge", {741, 360}, {741, 360}, true},
        {"dragged off before release", {640, 360}, {900, 360}, true},
        {"pressed outside, released over it", {900, 360}, {640, 360}, true},
        {"not interactable", {640, 360}, {640, 360}, false},
    };
    // Each case presses, drags to the release point with the button still down, then lets go
    // there. hits is not reset between cases, so one wrong click also fails the cases after it.
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        Mouse(c.press, true);
        Mouse(c.release, true);
        Mouse(c.release, false);
        EXPECT_EQ(probe->hits, 0) << c.what;
    }
}

TEST_F(ButtonClick, WorksWhileTheGameIsPaused) {
    // A time scale of 0 stops game time; the click must still be handled.
    world.time().timeScale = 0;
    Click({640, 360});
    EXPECT_EQ(probe->hits, 7);
}

TEST_F(ButtonClick, TouchesClickToo) {
    // The last argument is the touch phase: 0 begins, 1 moves, 3 ends and 4 cancels. The small
    // move stays on the button, so the end still counts as a click.
    Touch(3, {640, 360}, 0);
    Touch(3, {650, 365}, 1);
    EXPECT_EQ(probe->hits, 0);
    Touch(3, {650, 365}, 3);
    EXPECT_EQ(probe->hits, 7);
    // A touch the device loses is cancelled, not a click.
    Touch(4, {640, 360}, 0);
    Touch(4, {640, 360}, 4);
    EXPECT_EQ(probe->hits, 7);
}

TEST_F(ButtonClick, TheTopMostElementTakesThePress) {
    // A panel drawn after the button covers it: it stops the press.
    Load(R"([{"name": "Cover", "behaviours": [{"type": "Canvas", "sortOrder": 1}], "children": [
        {"name": "Panel", "behaviours": [{"type": "RectTransform", "sizeDelta": [400, 400]},
                                          {"type": "Image", "color": [0, 0, 0, 0.5]}]}]}])");
    Click({640, 360});
    EXPECT_EQ(probe->hits, 0);
    // Faded out, or not a pointer target, it lets presses through.
    auto* panel = Get<ui::Image>("Cover/Panel");
    // Each way of opening the cover is undone before the next one is tried, so every extra 7 has a
    // single cause.
    panel->color.a = 0;
    Click({640, 360});
    EXPECT_EQ(probe->hits, 7);
    panel->color.a = 1;
    panel->raycastTarget = false;
    Click({640, 360});
    EXPECT_EQ(probe->hits, 14);
    panel->raycastTarget = true;
    world.Find("Cover")->SetActive(false);
    Click({640, 360});
    EXPECT_EQ(probe->hits, 21);
}

TEST_F(ButtonClick, APressTheUiTookIsCapturedUntilReleased) {
    // The variable hides the namespace of the same name, but a name before :: is looked up only
    // among namespaces and types, so the initialiser still compiles.
    auto& ui = ui::UiSystem::Of(world);
    Mouse({640, 360}, true);
    // -1 is the pointer id of the mouse here; touches carry their own ids.
    EXPECT_TRUE(ui.Captures(-1));
    Mouse({640, 360}, false);
    EXPECT_FALSE(ui.Captures(-1));
    Mouse({100, 100}, true);  // on nothing
    EXPECT_FALSE(ui.Captures(-1));
    Mouse({100, 100}, false);
}

TEST_F(ButtonClick, MissingReceiverIsReported) {
    // Only the method is changed, so the target is still found and the log line can name it.
    button->onClick[0].method = Name("NoSuchMethod");
    Click({640, 360});
    EXPECT_TRUE(Log::Contains("UI action 'NoSuchMethod' on Canvas/Play: nothing on Target answers it"));
}

TEST_F(ButtonClick, PressedAndDisabledStatesTintTheImage) {
    auto* image = Get<ui::Image>("Canvas/Play");
    Mouse({640, 360}, true);
    EXPECT_LT(image->drawColor().r, image->color.r);
    Mouse({640, 360}, false);
    // The scene gives the image a blue of 1, so reading 1 again shows the pressed tint is gone.
    EXPECT_FLOAT_EQ(image->drawColor().b, 1.0f);
    button->interactable = false;
    Frame();
    EXPECT_LT(image->drawColor().a, 1.0f);
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 1, 1}));  // the game's own colour is kept
}

}  // namespace
}  // namespace rescate::test
