// The UI runs every frame on phones: once warm, a frame must not touch the heap.
#include "platform/ui/FixedJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include "UiFixture.h"
#include "support/CountingNew.h"

namespace rescate::test {
namespace {

// Warms the UI with the same texts that the measured loop uses, then counts heap allocations over
// 20 frames in which the text, the bar and the held joystick are all in use.
TEST_F(UiTest, AWarmFrameAllocatesNothing) {
    Load(R"([{"name": "C", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Ammo", "behaviours": [{"type": "RectTransform", "sizeDelta": [300, 60]},
                                      {"type": "Text", "text": "30 / 90", "fontSize": 24, "alignment": "MiddleRight"}]},
      {"name": "Bar", "behaviours": [{"type": "RectTransform", "sizeDelta": [200, 10], "anchoredPosition": [0, -100]},
                                     {"type": "Image", "imageType": "Filled", "sprite": "sprites/bar.png"}]},
      {"name": "Fire", "behaviours": [{"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [400, 0]},
                                      {"type": "FixedJoystick", "horizontalAxis": "AimX", "verticalAxis": "AimY"}]}
    ]}])");
    auto* ammo = Get<ui::Text>("C/Ammo");
    auto* bar = Get<ui::Image>("C/Bar");
    auto* stick = Get<ui::FixedJoystick>("C/Fire");
    // The joystick is centred at (640 + 400, 360), so the touch begins on its middle. The next one
    // keeps the id 1 and moves 50 pixels right, which holds the stick over.
    Input::Of(world).devices().touches = {{1, {1040, 360}, 0}};
    Frame();
    Input::Of(world).devices().touches = {{1, {1090, 380}, 1}};
    const char* counts[] = {"29 / 90", "28 / 90"};
    for (const char* c : counts) {  // warm: every glyph and layout seen once
        ammo->text = c;
        Frame();
    }
    // Makes sure that the joystick really is held, so its work is part of what gets measured.
    ASSERT_GT(stick->Horizontal(), 0.4f);

    // The loop calls the UI system directly instead of stepping the world, so allocations made
    // elsewhere in a frame don't count against the UI.
    auto& ui = ui::UiSystem::Of(world);
    StartCountingAllocations();
    for (int i = 0; i < 20; ++i) {
        ammo->text = counts[i % 2];
        bar->fillAmount = 0.05f * static_cast<float>(i);
        ui.OnAnimate(1.0f / 60);
        ui.OnLateFrame(1.0f / 60);
    }
    EXPECT_EQ(StopCountingAllocations(), 0);
    // An empty draw list would mean that the frames drew nothing and the zero above proved
    // nothing.
    EXPECT_FALSE(ui.drawList().cmds.empty());
}

}  // namespace
}  // namespace rescate::test
