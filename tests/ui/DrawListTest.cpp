/*
 * Checks the draw list that the UI system builds from a small HUD: the order of its commands,
 * their textures, and the position, colour and texture coordinates of the vertices. It then hides
 * elements in different ways and expects their geometry to be gone after the next frame. A last
 * test covers which sprite paths are given an id.
 */
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"

#include "UiFixture.h"

namespace rescate::test {
namespace {

const char* kHud = R"([{"name": "Hud", "behaviours": [{"type": "Canvas"}], "children": [
  {"name": "Health", "behaviours": [
     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
      "anchoredPosition": [10, 20], "sizeDelta": [200, 10]},
     {"type": "Image", "color": [1, 0, 0, 1], "sprite": "sprites/bar.png", "imageType": "Filled", "fillAmount": 0.25}]},
  {"name": "Bullets", "behaviours": [
     {"type": "RectTransform", "sizeDelta": [200, 40]},
     {"type": "Text", "text": "30 / 90", "fontSize": 20, "color": [1, 1, 1, 0.5]}]}
]}])";

TEST_F(UiTest, DrawListHoldsTheHudInOrderWithItsTexturesAndColours) {
    Load(kHud);
    Frame();
    const ui::UiDrawList& dl = ui::UiSystem::Of(world).drawList();
    ASSERT_EQ(dl.cmds.size(), 2u);
    uint32_t bar = ui::Sprites::Id("sprites/bar.png");
    EXPECT_GE(bar, 2u);
    EXPECT_EQ(ui::Sprites::Path(bar), "sprites/bar.png");
    EXPECT_EQ(dl.cmds[0].texture, bar);
    // Six indices are two triangles, one quad.
    EXPECT_EQ(dl.cmds[0].indexCount, 6u);
    EXPECT_EQ(dl.cmds[1].texture, ui::kFontTexture);
    EXPECT_EQ(dl.cmds[1].indexCount, 6u * 5);  // "30 / 90": five glyphs with ink, the spaces have none
    // The bar: a quarter of 200 wide, red, the left quarter of the picture.
    const ui::UiVertex& v0 = dl.vertices[dl.indices[0]];
    // The bar is the first command, so its quad is the first four vertices. It starts at x 10 and
    // a quarter of 200 is 50, so its right edge is at 60.
    float maxX = 0, maxU = 0;
    for (int i = 0; i < 4; ++i) {
        maxX = std::max(maxX, dl.vertices[size_t(i)].x);
        maxU = std::max(maxU, dl.vertices[size_t(i)].u);
    }
    // Packed with red in the lowest byte and alpha in the highest.
    EXPECT_EQ(v0.rgba, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(maxX, 60);
    EXPECT_FLOAT_EQ(maxU, 0.25f);
    // Text vertices: half-transparent white, texture coordinates inside the atlas.
    const ui::FontAtlas& atlas = ui::Fonts::Atlas();
    EXPECT_GT(atlas.version, 1u);
    EXPECT_EQ(atlas.alpha.size(), size_t(atlas.width) * size_t(atlas.height));
    for (uint32_t i = dl.cmds[1].firstIndex; i < dl.cmds[1].firstIndex + dl.cmds[1].indexCount; ++i) {
        const ui::UiVertex& v = dl.vertices[dl.indices[i]];
        // An alpha of 0.5 is 127.5 out of 255, rounded up to 0x80.
        EXPECT_EQ(v.rgba, 0x80FFFFFFu);
        EXPECT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1);
        // The text box is 200x40 around (640, 360), and no glyph may reach outside it.
        EXPECT_TRUE(v.x >= 540 && v.x <= 740 && v.y >= 340 && v.y <= 380);
    }
}

TEST_F(UiTest, HiddenDisabledAndTransparentElementsDrawNothing) {
    Load(kHud);
    Frame();
    // Taken once and read again after each frame, so this relies on the system refilling the same
    // list object.
    const ui::UiDrawList& dl = ui::UiSystem::Of(world).drawList();
    ASSERT_EQ(dl.cmds.size(), 2u);
    Get<ui::Text>("Hud/Bullets")->SetEnabled(false);
    Frame();
    EXPECT_EQ(dl.cmds.size(), 1u);
    // The text is already disabled, so an empty bar leaves no commands at all.
    Get<ui::Image>("Hud/Health")->fillAmount = 0;
    Frame();
    EXPECT_TRUE(dl.cmds.empty());
    // Filled again, so only the inactive parent can be what hides it.
    Get<ui::Image>("Hud/Health")->fillAmount = 1;
    world.Find("Hud")->SetActive(false);
    Frame();
    EXPECT_TRUE(dl.vertices.empty());
}

TEST(SpritesTest, PathsThatLeaveTheAssetsAreRefused) {
    // An absolute path, a direct climb, a climb hidden after a valid folder, and a drive letter;
    // each gets id 0.
    for (const char* bad : {"/etc/passwd", "../secret.png", "sprites/../../x.png", "C:\\x.png"})
        EXPECT_EQ(ui::Sprites::Id(bad), 0u) << bad;
    EXPECT_EQ(ui::Sprites::Id("sprites/ok.png"), ui::Sprites::Id("sprites/ok.png"));
}

}  // namespace
}  // namespace rescate::test
