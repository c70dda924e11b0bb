// The real renderer under a hidden window: colours at known pixels, material writes that
// show, split screens, screenshots.
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

class SceneRender : public RenderFixture {};

TEST_F(SceneRender, ColouredBoxesShowTheirColoursWhereTheCameraProjectsThem) {
    Camera& cam = AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    struct Case {
        Vec3 pos;
        Color color;
        Rgb expected;
    } cases[] = {
        {{-3, 0, 0}, {1, 0, 0}, {255, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, {0, 255, 0}},
        {{3, 0, 0}, {0, 0, 1}, {0, 0, 255}},
        {{0, 2.5f, 0}, {1, 1, 0}, {255, 255, 0}},
        {{0, -2.5f, 0}, {0.5f, 0.5f, 0.5f}, {128, 128, 128}},
    };
    for (auto& c : cases) AddBox("Box", c.pos, Unlit(c.color));
    Frame();
    for (auto& c : cases) {
        // The boxes are one unit deep, so the near face is half a unit closer than the centre.
        // Under perspective the two project to different pixels for a box off the axis, and the
        // face is what is seen.
        Vec3 s = cam.WorldToScreenPoint(c.pos - Vec3(0, 0, 0.5f));  // the face towards the camera
        EXPECT_TRUE(Near(AtScreen(s), c.expected)) << "box at x=" << c.pos.x << " y=" << c.pos.y << " shows " << AtScreen(s);
    }
    // Between the boxes the clear colour shows.
    EXPECT_TRUE(Near(AtScreen(cam.WorldToScreenPoint({-1.5f, 0, 0})), {0, 0, 0}));
    // A box behind the camera draws nothing.
    AddBox("Behind", {0, 0, -20}, Unlit({1, 1, 1}));
    // The white box sits on the camera's axis, 10 units behind it. If it were projected all the
    // same it could land on the middle pixel, which has to stay green.
    Frame();
    EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 255, 0}));
}

// The far box lies straight behind the near one, so any blue in the middle would come from a wrong
// depth order. The lit colour is checked by its proportions, because shading changes the
// brightness: a red of 180 allows green and blue up to 59.
TEST_F(SceneRender, NearerBoxHidesFartherOneAndLitFacesKeepTheirHue) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    AddBox("Far", {0, 0, 3}, Unlit({0, 0, 1}));
    Material lit(ShaderKind::Standard);
    lit.SetColor({0.9f, 0.1f, 0.1f});
    AddBox("Near", {0, 0, 0}, lit);
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({0, 0, 0});  // shines along +z, onto the faces we see
    sun->AddComponent<Light>()->type = LightType::Directional;
    Frame();
    Rgb c = At(width / 2, height / 2);
    EXPECT_GT(c.r, 150) << c;
    EXPECT_LT(c.g, c.r / 3) << c;
    EXPECT_LT(c.b, c.r / 3) << c;
}

// One lamp serves all the cases, so each pass writes range, intensity and enabled afresh. With the
// ambient light at black, the lamp alone decides how bright the face is while it is enabled.
TEST_F(SceneRender, PointLightsReachAsFarAsTheirRange) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    RenderSystem::Of(world).ambient = {0, 0, 0, 1};
    Material white(ShaderKind::Standard);
    AddBox("Box", {0, 0, 0}, white);
    GameObject* lampGo = world.CreateObject("Lamp");
    lampGo->transform().SetPosition({0, 0, -2});  // 1.5 m in front of the face we see
    auto* lamp = lampGo->AddComponent<Light>();
    lamp->color = {1, 0.5f, 0, 1};
    // The last two cases differ on purpose: a lamp at intensity 0 still counts as a light and
    // leaves the face black, while a disabled one does not count, so the default light steps in.
    struct Case {
        float range, intensity;
        bool enabled;
        int minRed, maxRed;
    } cases[] = {
        {10, 1, true, 150, 255},  // well inside its range: orange light
        {1, 1, true, 0, 2},       // the face lies beyond its range
        {10, 0, true, 0, 2},      // switched down to nothing
        {10, 1, false, 60, 120},  // disabled: the scene has no light and gets the default one
    };
    for (auto& c : cases) {
        lamp->range = c.range;
        lamp->intensity = c.intensity;
        lamp->SetEnabled(c.enabled);
        Frame();
        Rgb p = At(width / 2, height / 2);
        EXPECT_GE(p.r, c.minRed) << "range " << c.range << " intensity " << c.intensity << ": " << p;
        EXPECT_LE(p.r, c.maxRed) << "range " << c.range << " intensity " << c.intensity << ": " << p;
        // Only the first case gets here. The lamp has no blue in it, so a white box lit by it
        // shows next to none; the default light of the last case is not held to that.
        if (c.enabled && c.minRed > 0) {
            EXPECT_LT(p.b, 10) << p;
        }
    }
}

// Both boxes start from the same material, so the test shows that a write through material() on
// one renderer stays with that renderer. A value of 1 gives full white whatever the shading, and
// 0.5 lands between the unflashed colour and white.
TEST_F(SceneRender, DamageFlashWhitensOnlyTheRendererItIsWrittenTo) {
    Camera& cam = AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    Material dark(ShaderKind::Standard);
    dark.SetColor({0.1f, 0.15f, 0.4f});
    MeshRenderer& a = AddBox("A", {-2, 0, 0}, dark);
    AddBox("B", {2, 0, 0}, dark);
    Frame();
    Rgb before = AtScreen(cam.WorldToScreenPoint({-2, 0, -0.5f}));
    EXPECT_LT(before.r, 120) << before;
    a.material().SetFloat("_DamageFX", 1);
    Frame();
    Rgb flashed = AtScreen(cam.WorldToScreenPoint({-2, 0, -0.5f}));
    Rgb other = AtScreen(cam.WorldToScreenPoint({2, 0, -0.5f}));
    EXPECT_TRUE(Near(flashed, {255, 255, 255}, 4)) << flashed;
    // The pixel of B is compared with one taken from A before the flash. That works because the
    // boxes mirror each other about the camera's axis and share a material, so unflashed they look
    // alike.
    EXPECT_TRUE(Near(other, before, 2)) << "the other box changed to " << other;
    a.material().SetFloat("_DamageFX", 0.5f);
    Frame();
    Rgb half = AtScreen(cam.WorldToScreenPoint({-2, 0, -0.5f}));
    EXPECT_GT(half.r, before.r + 60);
    EXPECT_LT(half.r, 250);
}

TEST_F(SceneRender, GameColourWritesShowOnScreen) {
    Camera& cam = AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    // The first four names each replace the colour of a white unlit box. The emission write is the
    // odd one out: the unlit box stays white.
    struct Case {
        const char* property;
        Color value;
        Rgb expected;
    } cases[] = {
        {"_Color", {0, 1, 0}, {0, 255, 0}},
        {"_TintColor", {1, 0, 0}, {255, 0, 0}},
        {"_BaseColor", {0, 0, 1}, {0, 0, 255}},
        {"_MaskedColorA", {1, 1, 0, 1}, {255, 255, 0}},
        {"_EmissionColor", {0, 0.5f, 0}, {255, 255, 255}},
    };
    MeshRenderer& box = AddBox("Box", {0, 0, 0}, Unlit({1, 1, 1}));
    for (auto& c : cases) {
        // A fresh white material for each case; otherwise the colour written under the previous
        // name would still be there and mix into this result.
        box.materials = {Unlit({1, 1, 1})};
        box.material().SetColor(c.property, c.value);
        Frame();
        EXPECT_TRUE(Near(AtScreen(cam.WorldToScreenPoint({0, 0, -0.5f})), c.expected)) << c.property << " shows "
                                                                                     << At(width / 2, height / 2);
    }
}

// The middle pixel should be blue * alpha + red * (1 - alpha), so at 0.5 both channels come out
// near 128. This also holds the box to one blended layer: if its back face were blended in as
// well, blue would reach 0.75 * 255, about 191. At 0 the front box must not hide the red one
// either.
TEST_F(SceneRender, FadingColourBlendsWithWhatIsBehind) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    AddBox("Behind", {0, 0, 2}, Unlit({1, 0, 0}));
    MeshRenderer& front = AddBox("Front", {0, 0, 0}, Unlit({0, 0, 1}));
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        front.material().SetColor({0, 0, 1, alpha});
        Frame();
        Rgb c = At(width / 2, height / 2);
        EXPECT_NEAR(c.b, 255 * alpha, 3) << alpha;
        EXPECT_NEAR(c.r, 255 * (1 - alpha), 3) << alpha;
    }
}

// Six meshes are expected: the five green boxes and the big one. The red ones each fall outside
// the view in another way: behind the camera, far to the side, or straight ahead but 2010 units
// away.
TEST_F(SceneRender, MeshesOutsideTheViewAreNotDrawnButEdgeOnesStillShow) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    for (int i = 0; i < 5; ++i) AddBox("Seen", {static_cast<float>(i) - 2, 0, 0}, Unlit({0, 1, 0}));
    for (int i = 0; i < 5; ++i) AddBox("Behind", {0, 0, -12.0f - static_cast<float>(i)}, Unlit({1, 0, 0}));
    for (int i = 0; i < 5; ++i) AddBox("Aside", {40.0f + static_cast<float>(i), 0, 0}, Unlit({1, 0, 0}));
    AddBox("Far", {0, 0, 2000}, Unlit({1, 0, 0}));
    // Its centre is off screen, its near half is not.
    MeshRenderer& big = AddBox("Big", {0, 9, 0}, Unlit({0, 0, 1}));
    // Scaled by 8 in height about y = 9, the box spans y 5 to 13. Its lower edge reaches into the
    // top of the picture, so a test of the centre alone would wrongly drop it.
    big.transform().SetLocalScale({4, 8, 1});
    Frame();
    EXPECT_EQ(display->meshesDrawn(), 6);
    EXPECT_EQ(display->drawCalls(), 1) << "boxes of one mesh and one shader share a call, whatever their colours";
    // Three rows below the top edge, where only the lower end of the big box can show blue.
    EXPECT_TRUE(Near(At(width / 2, height - 3), {0, 0, 255})) << At(width / 2, height - 3);
}

// Both boxes stand at the origin and both cameras at the same place, so only the culling masks,
// one bit per layer, decide which box shows in which half. The corner pixels show each half
// cleared to its own colour: 0.2 * 255 = 51 and 0.6 * 255 = 153.
TEST_F(SceneRender, SplitViewportDrawsTwoCamerasSideBySideWithTheirOwnLayers) {
    Camera& left = AddCamera("Left", {0, 0, -10}, {0, 0, 0}, {0.2f, 0.2f, 0.2f, 1});
    left.rect = {0, 0, 0.5f, 1};
    left.cullingMask = 1 << 8;
    Camera& right = AddCamera("Right", {0, 0, -10}, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
    right.rect = {0.5f, 0, 0.5f, 1};
    right.cullingMask = 1 << 9;
    AddBox("Red", {0, 0, 0}, Unlit({1, 0, 0}), 8);
    AddBox("Blue", {0, 0, 0}, Unlit({0, 0, 1}), 9);
    Frame();
    EXPECT_TRUE(Near(At(width / 4, height / 2), {255, 0, 0})) << At(width / 4, height / 2);
    EXPECT_TRUE(Near(At(width * 3 / 4, height / 2), {0, 0, 255})) << At(width * 3 / 4, height / 2);
    EXPECT_TRUE(Near(At(4, 4), {51, 51, 51})) << At(4, 4);
    EXPECT_TRUE(Near(At(width - 4, 4), {153, 153, 153})) << At(width - 4, 4);
    // The same world point lands in each camera's own half.
    EXPECT_LT(left.WorldToScreenPoint({0, 0, 0}).x, width / 2.0f);
    // The origin is in the middle of both views, so at a width of 320 it falls at x = 80 for the
    // left camera and x = 240 for the right one.
    EXPECT_GT(right.WorldToScreenPoint({0, 0, 0}).x, width / 2.0f);
    // A disabled camera leaves its half alone next frame... and the other still draws.
    left.SetEnabled(false);
    // The remaining camera takes over the whole window, which moves its box from the middle of the
    // right half to the middle of the frame.
    right.rect = {0, 0, 1, 1};
    Frame();
    EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 0, 255}));
}

// The upper camera is created first, so the order of creation would put it underneath; its depth
// value must decide instead.
TEST_F(SceneRender, HigherDepthCameraDrawsOverLowerOne) {
    Camera& over = AddCamera("Over", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    over.depth = 1;
    // Clears depth but keeps the colours already drawn. Without the depth clear the floor, 15
    // units away, would hide the box at 30; with a colour clear the corner would be black instead
    // of the lower camera's green, 0.4 * 255 = 102.
    over.clearFlags = CameraClearFlags::Depth;
    over.cullingMask = 1 << 9;
    Camera& under = AddCamera("Under", {0, 0, -10}, {0, 0, 0}, {0, 0.4f, 0, 1});
    under.depth = 0;
    under.cullingMask = 1 << 8;
    AddBox("Floor", {0, 0, 5}, Unlit({1, 0, 0}), 8);
    AddBox("Hud", {0, 0, 20}, Unlit({0, 0, 1}), 9);  // farther, yet drawn over: its own depth pass
    Frame();
    EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 0, 255})) << At(width / 2, height / 2);
    EXPECT_TRUE(Near(At(2, 2), {0, 102, 0})) << At(2, 2);
}

// Uses its own world instead of the fixture's, because textures have to be found in the temporary
// folder the test writes to.
TEST(SceneTexture, ImagesShowUprightOnQuadsAndBadPathsDrawWhite) {
    TempAssets dir;
    // 2 x 2: red, green on the top row; blue, white below (file rows run top first).
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The last argument is the length of a row in bytes: 2 pixels * 4 channels = 8.
    ASSERT_TRUE(stbi_write_png(dir.Path("quad.png").c_str(), 2, 2, 4, px, 8));
    World world({dir.root(), 1});
    DisplayOptions o;
    o.width = 200;
    o.height = 200;
    o.hidden = true;
    std::string error;
    auto display = Display::Open(world, o, error);
    if (!display) GTEST_SKIP() << error;
    GameObject* camGo = world.CreateObject("Cam");
    camGo->transform().SetPosition({0, 0, -1.2f});
    camGo->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    auto* quad = world.CreateObject("Quad")->AddComponent<MeshRenderer>();
    quad->mesh = "quad";
    Material m(ShaderKind::Unlit);
    m.SetTexture("_MainTex", "quad.png");
    quad->materials = {m};
    world.Step(1.0f / 60);
    display->RenderFrame();
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(display->ReadPixels(frame, w, h));
    // Captures frame and w by reference, so after the second ReadPixels it reads the new picture.
    auto at = [&](int x, int y) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // Nearest-texel centres of each quarter; y counts from the bottom of the frame.
    EXPECT_TRUE(Near(at(64, 136), {255, 0, 0}, 40)) << "top left " << at(64, 136);
    EXPECT_TRUE(Near(at(136, 136), {0, 255, 0}, 40)) << "top right " << at(136, 136);
    EXPECT_TRUE(Near(at(64, 64), {0, 0, 255}, 40)) << "bottom left " << at(64, 64);
    EXPECT_TRUE(Near(at(136, 64), {255, 255, 255}, 40)) << "bottom right " << at(136, 64);
    // The name climbs out of the asset folder. The pixel checked below was red a frame ago, so
    // white there also shows that the old texture is no longer drawn.
    quad->material().SetTexture("_MainTex", "../outside.png");
    world.Step(1.0f / 60);
    display->RenderFrame();
    ASSERT_TRUE(display->ReadPixels(frame, w, h));
    EXPECT_TRUE(Near(at(64, 136), {255, 255, 255}, 2)) << at(64, 136);
}

TEST_F(SceneRender, ScreenshotWritesThePngOfTheFrame) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1});
    AddBox("Red", {-3, 0, 0}, Unlit({1, 0, 0}));
    Frame();
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    std::string path = (std::filesystem::temp_directory_path() / ("rescate-shot-" + std::to_string(::getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(display->SaveScreenshot(path, error)) << error;
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so pixels are 3 bytes apart here but 4
    // apart in the frame buffer; n receives the file's own channel count.
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    // PNG rows run top first: compare with the frame read bottom first.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{width / 2 - 60, height / 2}, std::pair{width - 3, height - 5}}) {
        // Turns a row counted from the bottom into one counted from the top: at a height of 240, y
        // = 2 is row 237.
        const unsigned char* p = img + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        // PNG is lossless, so no difference at all is allowed.
        EXPECT_TRUE(Near({p[0], p[1], p[2]}, At(x, y), 0)) << x << "," << y;
    }
    stbi_image_free(img);
    std::filesystem::remove(path);
    // The folder does not exist, so the file cannot be created and the call has to report failure.
    EXPECT_FALSE(display->SaveScreenshot("/nonexistent-folder/x.png", error));
}

}  // namespace
}  // namespace rescate::test
