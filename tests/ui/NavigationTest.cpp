/*
 * Drives menus by keyboard, gamepad and pointer, and checks which element has the focus and which
 * buttons were clicked. The fixture loads one menu, steps a frame so that its navigator picks its
 * first focus, and then writes straight into the input device state. A helper such as Tap holds an
 * input for one frame and releases it in the next, so that the navigator sees separate presses.
 * The later tests add a slider and a second panel that takes the keys over from the menu.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiNavigator.h"

#include "UiFixture.h"

namespace rescate::test {
namespace {

// A 3 x 3 grid of buttons "Bxy" (row x from the top, column y), 150 units apart, with the
// centre one switched off; a button outside the menu counts the back presses, and a volume
// slider sits below the grid.
std::string GridMenu() {
    // Each button's JSON ends in a comma, which is valid because the Volume object always follows
    // the cells in the children array.
    std::string cells;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            std::string name = "B" + std::to_string(row) + std::to_string(col);
            // The anchor and pivot are both the top left corner, so y goes down in negative steps:
            // B12 sits at (100 + 2 * 150, -100 - 150) = (400, -250).
            cells += R"({"name": ")" + name + R"(", "behaviours": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                 "anchoredPosition": [)" + std::to_string(100 + col * 150) + ", " + std::to_string(-100 - row * 150) +
                     R"(], "sizeDelta": [100, 60]},
                {"type": "Image"}, {"type": "Button", "interactable": )" + (name == "B11" ? "false" : "true") + "}]},";
        }
    return R"([{"name": "C", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "behaviours": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                      {"type": "UiNavigator", "firstSelected": "C/Menu/B00:Button",
                                       "onBack": [{"target": "C/Counter", "method": "Click"}]}],
       "children": [)" + cells + R"(
         {"name": "Volume", "behaviours": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [100, -560], "sizeDelta": [400, 30]},
            {"type": "Image"}, {"type": "Slider", "value": 0.5}]}]},
      {"name": "Counter", "behaviours": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Button"}]}
    ]}])";
}

class Navigation : public UiTest {
protected:
    // The base SetUp must come first, since it sets the screen size that the menu is laid out in.
    // The frame after loading lets the navigator take its opening focus before a test asks for it.
    void SetUp() override {
        UiTest::SetUp();
        Load(GridMenu());
        Frame();
        nav = Get<ui::UiNavigator>("C/Menu");
        Input::Of(world).devices().pads[0].connected = true;
    }
    ui::Button* B(const std::string& name) { return Get<ui::Button>(("C/Menu/" + name).c_str()); }
    // Gives an empty string when nothing has the focus, so a comparison fails with a readable name
    // instead of a crash.
    std::string Focused() {
        ui::Selectable* f = nav->focused();
        return f ? f->gameObject().name() : "";
    }
    // One frame held, one released.
    void Tap(Key k) {
        // The released frame matters as much as the held one: without it, two taps of the same key
        // in a row would look like one long hold.
        auto& keys = Input::Of(world).devices().keys;
        keys[static_cast<size_t>(k)] = true;
        Frame();
        keys[static_cast<size_t>(k)] = false;
        Frame();
    }
    void TapPad(PadButton b) {
        auto& buttons = Input::Of(world).devices().pads[0].buttons;
        buttons[static_cast<size_t>(b)] = true;
        Frame();
        buttons[static_cast<size_t>(b)] = false;
        Frame();
    }
    // Centres the stick again for a frame, so that the next push counts as a new one.
    void PushStick(Vec2 v) {
        auto& axes = Input::Of(world).devices().pads[0].axes;
        axes[static_cast<size_t>(PadAxis::LeftX)] = v.x;
        axes[static_cast<size_t>(PadAxis::LeftY)] = v.y;
        Frame();
        axes[static_cast<size_t>(PadAxis::LeftX)] = 0;
        axes[static_cast<size_t>(PadAxis::LeftY)] = 0;
        Frame();
    }
    ui::UiNavigator* nav = nullptr;
};

TEST_F(Navigation, FocusMovesToTheNearestButtonThatWaySkippingDisabledOnes) {
    EXPECT_EQ(Focused(), "B00") << "the menu opens on its first button";
    // Each case sets its own starting focus, so the order of the cases doesn't matter. B21 goes
    // down to Volume because the slider spans x 100 to 500 and its centre, 300, lies right under
    // the middle column.
    struct Case {
        const char* from;
        Key key;
        const char* to;
    } cases[] = {
        {"B00", Key::RightArrow, "B01"}, {"B00", Key::DownArrow, "B10"}, {"B20", Key::UpArrow, "B10"},
        {"B12", Key::LeftArrow, "B10"},  // over the switched-off centre
        {"B10", Key::RightArrow, "B12"}, {"B01", Key::DownArrow, "B21"},
        {"B22", Key::RightArrow, "B22"},  // nothing that way: the focus stays
        {"B02", Key::UpArrow, "B02"},     {"B21", Key::DownArrow, "Volume"},
    };
    for (const Case& c : cases) {
        nav->Focus(B(c.from));
        Tap(c.key);
        EXPECT_EQ(Focused(), c.to) << c.from << " " << KeyName(c.key);
    }
}

TEST_F(Navigation, TheDpadAndTheLeftStickMoveLikeTheArrows) {
    nav->Focus(B("B00"));
    TapPad(PadButton::DpadRight);
    EXPECT_EQ(Focused(), "B01");
    // A negative y on the stick means down.
    PushStick({0, -0.9f});
    EXPECT_EQ(Focused(), "B21") << "down from the top middle, past the switched-off centre";
    PushStick({0.3f, 0.2f});
    EXPECT_EQ(Focused(), "B21") << "a stick resting near the middle moves nothing";

    // Held, a direction repeats after a pause, as a player scrolling a list expects.
    nav->Focus(B("B00"));
    // The key stays down across the frames here, unlike in Tap. The first frame moves the focus at
    // once, 20 more (0.33 s) must not, and by 30 (0.5 s) it must have moved again. B02 ends its
    // row, so a further repeat would have nowhere to go.
    auto& keys = Input::Of(world).devices().keys;
    keys[static_cast<size_t>(Key::RightArrow)] = true;
    Frame();
    EXPECT_EQ(Focused(), "B01");
    for (int i = 0; i < 20; ++i) Frame();  // a third of a second: no repeat yet
    EXPECT_EQ(Focused(), "B01");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Focused(), "B02");
    keys[static_cast<size_t>(Key::RightArrow)] = false;
    Frame();
}

TEST_F(Navigation, ConfirmPressesTheFocusedButtonAndBackRunsTheMenusBack) {
    struct Case {
        const char* what;
        Key key;            // Key::None: the pad button below
        PadButton button;
    } confirms[] = {{"Enter", Key::Return, {}}, {"E", Key::E, {}}, {"pad A", Key::None, PadButton::A}};
    for (const Case& c : confirms) {
        nav->Focus(B("B02"));
        // The same button is clicked again in the next case, so the count is compared with the one
        // just before the press. B00, the menu's first choice, must stay at zero throughout.
        int before = B("B02")->clicks();
        c.key != Key::None ? Tap(c.key) : TapPad(c.button);
        EXPECT_EQ(B("B02")->clicks(), before + 1) << c.what;
        EXPECT_EQ(B("B00")->clicks(), 0) << c.what;
    }
    nav->Focus(B("B11"));
    Tap(Key::Return);
    EXPECT_EQ(B("B11")->clicks(), 0) << "a switched-off button does nothing";

    // The menu's onBack sends Click to this button, so its click count is the number of times the
    // menu went back.
    auto* counter = Get<ui::Button>("C/Counter");
    Tap(Key::Escape);
    TapPad(PadButton::B);
    EXPECT_EQ(counter->clicks(), 2) << "Escape and pad B both go back";
}

TEST_F(Navigation, LeftAndRightStepAFocusedSlider) {
    auto* volume = Get<ui::Slider>("C/Menu/Volume");
    nav->Focus(volume);
    // One press moves the value by 0.1: 0.5 goes up to 0.6, then two presses left bring it to 0.4.
    // The keys change the slider and leave the focus on it.
    Tap(Key::RightArrow);
    EXPECT_NEAR(volume->value, 0.6f, 1e-5f);
    Tap(Key::LeftArrow);
    Tap(Key::LeftArrow);
    EXPECT_NEAR(volume->value, 0.4f, 1e-5f);
    EXPECT_EQ(Focused(), "Volume");
    Tap(Key::UpArrow);
    EXPECT_EQ(Focused(), "B21") << "straight up beats the nearer corner";
}

TEST_F(Navigation, ThePanelOpenedLastHasTheKeysAndThePointerMovesTheFocus) {
    Load(R"([{"name": "Popup", "behaviours": [{"type": "Canvas", "sortOrder": 5},
                                              {"type": "UiNavigator", "order": ["Popup/Yes:Button", "Popup/No:Button"],
                                               "onBack": [{"target": "Popup/No", "method": "Click"}]}],
              "children": [
      {"name": "Yes", "behaviours": [{"type": "RectTransform", "anchoredPosition": [-100, 0], "sizeDelta": [120, 60]},
                                     {"type": "Image"}, {"type": "Button"}]},
      {"name": "No", "behaviours": [{"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [120, 60]},
                                    {"type": "Image"}, {"type": "Button"}]}]}])");
    Frame();
    auto* popup = Get<ui::UiNavigator>("Popup");
    auto* no = Get<ui::Button>("Popup/No");
    // The popup was loaded second and its canvas has the higher sortOrder, so it takes the lead
    // from the menu, which is still active.
    EXPECT_EQ(ui::UiSystem::Of(world).leadingNavigator(), popup);
    // Yes and No stand side by side, so down can reach No only through the order list, not by
    // position.
    Tap(Key::DownArrow);
    EXPECT_EQ(popup->focused(), no) << "down follows the popup's own order";
    EXPECT_EQ(Focused(), "B00") << "the menu below keeps its focus";
    Tap(Key::Escape);
    EXPECT_EQ(no->clicks(), 1);
    EXPECT_EQ(Get<ui::Button>("C/Counter")->clicks(), 0) << "one press goes back one panel";

    // Closing the popup hands the lead back to the menu after the next frame, and the pointer can
    // then move the menu's focus.
    world.Find("Popup")->SetActive(false);
    Frame();
    EXPECT_EQ(ui::UiSystem::Of(world).leadingNavigator(), nav);
    Input& in = Input::Of(world);
    // The pointer is set up as a present mouse that has just moved onto the button, with no mouse
    // button held: hovering alone is enough.
    in.SetMousePresent(true);
    in.devices().mousePosition = ScreenRect("C/Menu/B12").center();
    in.devices().mouseDelta = {3, 0};
    Frame();
    EXPECT_EQ(Focused(), "B12") << "the pointer over a button focuses it";
}

}  // namespace
}  // namespace rescate::test
