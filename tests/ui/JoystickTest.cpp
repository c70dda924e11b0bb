/*
 * Drives a fixed and a floating joystick with simulated touches and checks their direction, the
 * virtual axes and buttons they write, and what is visible. A touch is turned into an offset from
 * the ring's centre and divided by the ring's radius, so 50 units on a 200-unit ring read as 0.5.
 * The tests cover scaling, two simultaneous touches, release by hiding, dead zones, and a stick
 * that shows only for touch input. The touch phases are 0 for begin, 1 for move, 2 for held still
 * and 3 for end.
 */
#include "platform/ui/FixedJoystick.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/TouchControls.h"

#include "UiFixture.h"

namespace rescate::test {
namespace {

// Movement stick: the left half of the screen is its area; its ring is 200 units across.
// Fire stick: a 200-unit ring whose centre is 150 units in from the bottom-right corner.
const char* kSticks = R"([{"name": "C", "behaviours": [{"type": "Canvas", "matchWidthOrHeight": 1}], "children": [
  {"name": "Move", "behaviours": [
     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
     {"type": "FloatingJoystick", "background": "C/Move/Ring", "handle": "C/Move/Ring/Knob",
      "horizontalAxis": "Horizontal", "verticalAxis": "Vertical"}],
   "children": [{"name": "Ring", "behaviours": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                 {"type": "Image"}],
                 "children": [{"name": "Knob", "behaviours": [{"type": "RectTransform", "sizeDelta": [80, 80]},
                                                               {"type": "Image"}]}]}]},
  {"name": "Fire", "behaviours": [
     {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150],
      "sizeDelta": [200, 200]},
     {"type": "FixedJoystick", "background": "C/Fire/Ring", "heldButton": "FireHeld"}],
   "children": [{"name": "Ring", "behaviours": [
     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     {"type": "Image"}]}]}
]}])";

class Sticks : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Load(kSticks);
        Frame();
        move = Get<ui::FloatingJoystick>("C/Move");
        fire = Get<ui::FixedJoystick>("C/Fire");
    }
    ui::FloatingJoystick* move = nullptr;
    ui::FixedJoystick* fire = nullptr;
};

TEST_F(Sticks, HalfTravelGivesHalfDeflectionAtAnyScreenSize) {
    struct Case {
        // The radius in pixels follows the scale: 100, 200 and 75. The touches below are scaled
        // with it, so the expected values are the same for each screen.
        Vec2 screen;
        float scale;  // pixels per canvas unit (the canvas matches the height of 720)
    } cases[] = {{{1280, 720}, 1}, {{2560, 1440}, 2}, {{960, 540}, 0.75f}};
    for (const Case& c : cases) {
        Screen(c.screen.x, c.screen.y);
        Frame();
        Vec2 centre{c.screen.x - 150 * c.scale, 150 * c.scale};
        float radius = 100 * c.scale;
        Touch(1, centre + Vec2(radius * 0.5f, 0), 0);
        EXPECT_NEAR(fire->Horizontal(), 0.5f, 1e-3f) << c.screen.x;
        EXPECT_NEAR(fire->Vertical(), 0.0f, 1e-3f);
        Touch(1, centre + Vec2(0, -radius * 0.5f), 1);
        EXPECT_NEAR(fire->Vertical(), -0.5f, 1e-3f) << c.screen.x;
        // Past the rim the value stays on the unit circle.
        Touch(1, centre + Vec2(radius * 3, radius * 3), 1);
        // The touch is 300 canvas units out on both axes. Shortened to length 1, each component
        // becomes the square root of a half, about 0.707.
        EXPECT_NEAR(glm::length(fire->Direction()), 1.0f, 1e-3f);
        EXPECT_NEAR(fire->Horizontal(), std::sqrt(0.5f), 1e-3f);
        Touch(1, centre, 3);
        // Lifting the touch resets the stick, so the next screen size starts from rest.
        EXPECT_EQ(fire->Direction(), Vec2(0, 0));
    }
}

TEST_F(Sticks, FloatingStickStartsWhereTheTouchBeginsAndWritesVirtualAxes) {
    GameObject* ring = &world.Find("C")->transform().Find("Move/Ring")->gameObject();  // inactive: not found by name
    EXPECT_FALSE(ring->activeSelf());
    Touch(2, {300, 200}, 0);
    // The ring is moved under the touch, so the first contact has no offset whatever its position
    // in the area.
    EXPECT_EQ(move->Direction(), Vec2(0, 0));
    EXPECT_TRUE(ring->activeSelf());
    ui::UiRect r = ScreenRect("C/Move/Ring");
    EXPECT_NEAR(r.center().x, 300, 0.01f);
    EXPECT_NEAR(r.center().y, 200, 0.01f);

    Touch(2, {300, 250}, 1);
    // 50 units up on a radius of 100.
    EXPECT_NEAR(move->Vertical(), 0.5f, 1e-3f);
    EXPECT_NEAR(Input::Of(world).GetAxis(Name("Vertical")), 0.5f, 1e-3f);
    // The knob shows the deflection: half the ring's radius up from its centre.
    EXPECT_NEAR(ScreenRect("C/Move/Ring/Knob").center().y, 250, 0.01f);

    Touch(2, {300, 250}, 3);
    EXPECT_EQ(move->Direction(), Vec2(0, 0));
    // The axis is cleared along with the stick; otherwise a character would keep walking after the
    // thumb lifts.
    EXPECT_EQ(Input::Of(world).GetAxis(Name("Vertical")), 0.0f);
    EXPECT_FALSE(ring->activeSelf());

    // A touch outside its area (the right half) does not move it.
    Touch(3, {900, 200}, 0);
    EXPECT_FALSE(move->held());
    Touch(3, {900, 200}, 3);
}

TEST_F(Sticks, TwoThumbsDriveTheTwoSticksAtOnce) {
    // The touch list is filled by hand because both touches have to be present in the same frame.
    auto& t = Input::Of(world).devices().touches;
    Vec2 fireCentre{1130, 150};
    t = {{1, {300, 300}, 0}, {2, fireCentre + Vec2(60, 0), 0}};
    Frame();
    t = {{1, {240, 300}, 1}, {2, fireCentre + Vec2(60, 0), 2}};
    Frame();
    // Virtual buttons, like keys, are read by the input model at the start of a frame.
    EXPECT_TRUE(Input::Of(world).GetButton(Name("FireHeld")));
    // The first thumb went from x 300 to 240, which is -60 of 100. The second began 60 to the
    // right of the fixed centre, so it reads 0.6 without moving.
    EXPECT_NEAR(move->Horizontal(), -0.6f, 1e-3f);
    EXPECT_NEAR(fire->Horizontal(), 0.6f, 1e-3f);
    // The movement thumb lifts; the fire stick keeps its value.
    t = {{2, fireCentre + Vec2(60, 0), 2}};
    Frame();
    EXPECT_EQ(move->Direction(), Vec2(0, 0));
    EXPECT_NEAR(fire->Horizontal(), 0.6f, 1e-3f);
    t.clear();
    Frame();
    EXPECT_EQ(fire->Direction(), Vec2(0, 0));
    // The stick releases its button during the previous frame, so the input model reads it as up
    // only in this one.
    Frame();
    EXPECT_FALSE(Input::Of(world).GetButton(Name("FireHeld")));
}

TEST_F(Sticks, HidingAHeldStickReleasesIt) {
    Touch(1, {1180, 150}, 0);
    // The fire stick is held half-way to the right here, but the scene gives it no axis names, so
    // it must not leak into the movement axis.
    EXPECT_NEAR(Input::Of(world).GetAxis(Name("Horizontal")), 0, 1e-6f);
    Touch(2, {300, 300}, 0);
    Touch(2, {350, 300}, 1);
    EXPECT_NEAR(Input::Of(world).GetAxis(Name("Horizontal")), 0.5f, 1e-3f);
    world.Find("C/Move")->SetActive(false);
    // Checked without running a frame: hiding the stick clears its axis at once.
    EXPECT_EQ(Input::Of(world).GetAxis(Name("Horizontal")), 0.0f);
    // Dragging on after it is hidden changes nothing.
    Touch(2, {400, 300}, 1);
    EXPECT_EQ(move->Direction(), Vec2(0, 0));
    EXPECT_EQ(Input::Of(world).GetAxis(Name("Horizontal")), 0.0f);
}

TEST_F(Sticks, DeadZoneAndSingleAxisOptions) {
    Vec2 centre{1130, 150};
    // On a radius of 100, an offset of 15 is 0.15, inside the dead zone of 0.2, and gives zero. An
    // offset of (30, 40) has length 0.5 and passes unchanged as (0.3, 0.4). The single-axis
    // options then drop one of the two components.
    struct Case {
        ui::JoystickAxes axes;
        float dead;
        Vec2 offset;
        Vec2 want;
    } cases[] = {
        {ui::JoystickAxes::Both, 0.2f, {15, 0}, {0, 0}},
        {ui::JoystickAxes::Both, 0.2f, {30, 40}, {0.3f, 0.4f}},
        {ui::JoystickAxes::Horizontal, 0, {30, 40}, {0.3f, 0}},
        {ui::JoystickAxes::Vertical, 0, {30, 40}, {0, 0.4f}},
    };
    for (const Case& c : cases) {
        fire->axisOptions = c.axes;
        fire->deadZone = c.dead;
        // The options are set before the touch begins, and each case ends its touch so that no
        // deflection carries over.
        Touch(1, centre + c.offset, 0);
        EXPECT_NEAR(fire->Horizontal(), c.want.x, 1e-3f);
        EXPECT_NEAR(fire->Vertical(), c.want.y, 1e-3f);
        Touch(1, centre, 3);
    }
}

// The fire stick as the HUD has it: touch-only, and aimed by the mouse or the autopilot
// through SetInput whether it shows or not.
class TouchOnlyStick : public UiTest {};

// Repeats the same cycle for a key, the mouse and a pad: a touch shows the stick, the other input
// hides it, and a direction set from code survives while it is hidden.
TEST_F(TouchOnlyStick, ShowsAfterATouchHidesAfterOtherInputAndKeepsItsDirection) {
    Load(R"([{"name": "C", "behaviours": [{"type": "Canvas", "matchWidthOrHeight": 1}], "children": [
      {"name": "Fire", "behaviours": [
         {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150],
          "sizeDelta": [200, 200]},
         {"type": "FixedJoystick", "background": "C/Fire/Ring"}, {"type": "TouchControls"}],
       "children": [{"name": "Ring", "behaviours": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]}]}])");
    Frame();
    auto& ui = ui::UiSystem::Of(world);
    auto* stick = Get<ui::FixedJoystick>("C/Fire");
    DeviceState& d = Input::Of(world).devices();
    // The pad stays connected throughout, so the checks after each touch also show that a
    // connected but idle pad does not hide the stick.
    d.pads[0].connected = true;
    const Vec2 centre{1280 - 150, 150};
    EXPECT_TRUE(ui.drawList().vertices.empty()) << "nobody has touched the screen";
    // While hidden, the stick must not catch pointers either.
    EXPECT_EQ(ui.HitTest(centre), nullptr);

    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Hider {
        const char* what;
        void (*use)(DeviceState&, bool on);
    } hiders[] = {
        {"a key", [](DeviceState& s, bool on) { s.keys[static_cast<size_t>(Key::W)] = on; }},
        {"the mouse", [](DeviceState& s, bool on) { s.mouseDelta = on ? Vec2(4, 2) : Vec2(0, 0); }},
        {"a pad", [](DeviceState& s, bool on) { s.pads[0].buttons[static_cast<size_t>(PadButton::A)] = on; }},
    };
    for (const Hider& h : hiders) {
        Touch(1, centre + Vec2(50, 0), 0);
        EXPECT_FALSE(ui.drawList().vertices.empty()) << "a touch shows it";
        // The stick was hidden when this touch began, so it has to appear and take the touch in
        // the same step; otherwise the first contact would be lost. 50 of 100 gives 0.5.
        EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f) << "and the same touch already holds it";
        Touch(1, centre, 3);
        Frame();
        EXPECT_FALSE(ui.drawList().vertices.empty()) << "it stays for the next touch";

        h.use(d, true);
        Frame();
        // The input lasts one frame and is then undone. The stick must stay hidden afterwards, not
        // only while the key, mouse or pad is in use.
        h.use(d, false);
        Frame();
        EXPECT_TRUE(ui.drawList().vertices.empty()) << h.what << " hides it";
        EXPECT_EQ(ui.HitTest(centre), nullptr) << h.what;

        // The autopilot and the mouse aim set the stick; hidden, it still reports that.
        stick->SetInput({0, 0.6f});
        // Two frames show that the value lasts and is not cleared by the stick's own update while
        // no touch holds it.
        Frame();
        Frame();
        // Hiding must not deactivate or disable the stick, which has to go on reporting its
        // direction.
        EXPECT_TRUE(stick->isActiveAndEnabled());
        EXPECT_NEAR(stick->Vertical(), 0.6f, 1e-5f) << h.what;
    }
}

}  // namespace
}  // namespace rescate::test
