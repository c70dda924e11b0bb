// What is drawn besides meshes: lines, particles, 3D text, blob shadows, the UI over the
// scene, the inspector; and steady frames that allocate nothing.
#include "RenderFixture.h"
#include "support/CountingNew.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Inspector.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

// Draws the kinds of things that are not plain meshes and checks the resulting picture by colour.
// Tests add components to the fixture's world, call Frame, and then read single pixels through a
// camera projection or count matching pixels over an area. Several go on to change the scene and
// render again, to show that cleared or hidden things leave the picture. The last test renders a
// mixed scene until its buffers have settled and then counts allocations instead of looking at
// pixels.
class Overlay : public RenderFixture {
protected:
    // The camera looks along +z at the origin from 10 units away. Its background is black, so a
    // pixel that nothing was drawn on reads as 0, 0, 0.
    void Looking() { AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1}); }
    // Scans the pixels of the last rendered frame. The predicate is a plain function pointer, so a
    // lambda passed here cannot capture anything.
    int CountPixels(bool (*pred)(const Rgb&)) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
};

// Sets the main colour and leaves the shading to the chosen shader. With Standard the result is
// still lit, so the exact colour checks use it with unlit or particle shaders.
Material Flat(ShaderKind k, const Color& c) {
    Material m(k);
    m.SetColor(c);
    return m;
}

TEST_F(Overlay, LineParticlesTextAndShadowEachDrawTheirColour) {
    Looking();
    auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
    // The line at y = 1 and the particle at y = -1.5 are far enough apart that each sampled point
    // meets just one of them.
    line->positions = {{-4, 1, 0}, {4, 1, 0}};
    line->SetWidth(0.5f, 0.5f);
    line->materials = {Flat(ShaderKind::Unlit, {1, 0, 0})};

    GameObject* fx = world.CreateObject("Fx");
    fx->transform().SetPosition({0, -1.5f, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Without automatic play and with no speed, Emit(1) leaves a single particle standing where it
    // was emitted. Its lifetime of 10 keeps it from expiring before the check.
    ps->playOnAwake = false;
    ps->startSpeed = 0;
    ps->startSize = 1;
    ps->startLifetime = 10;
    ps->materials = {Flat(ShaderKind::Particle, {0, 1, 0})};
    ps->Emit(1);

    GameObject* label = world.CreateObject("Label");
    label->transform().SetPosition({-3.5f, -2.5f, 0});
    auto* text = label->AddComponent<TextMesh>();
    text->text = "MMMM";
    text->color = {0, 0, 1, 1};
    text->characterSize = 0.5f;

    Frame();
    auto* cam = Camera::Main(world);
    EXPECT_EQ(cam, nullptr);  // nothing is tagged MainCamera here
    // Camera::Main goes by the MainCamera tag and finds nothing here, so the camera is taken from
    // the render system's own list.
    Camera& c = *RenderSystem::Of(world).cameras()[0];
    EXPECT_TRUE(Near(AtScreen(c.WorldToScreenPoint({0, 1, 0})), {255, 0, 0}, 8)) << AtScreen(c.WorldToScreenPoint({0, 1, 0}));
    EXPECT_TRUE(Near(AtScreen(c.WorldToScreenPoint({0, -1.5f, 0})), {0, 255, 0}, 8));
    // Which pixels a glyph covers depends on the font, so the text is checked by a count of
    // clearly blue pixels and not at one point.
    EXPECT_GT(CountPixels([](const Rgb& p) { return p.b > 200 && p.r < 40 && p.g < 40; }), 30) << "text";
    ps->Clear();
    Frame();
    EXPECT_TRUE(Near(AtScreen(c.WorldToScreenPoint({0, -1.5f, 0})), {0, 0, 0}, 8)) << "cleared particles still drawn";

    // A blob shadow darkens the floor under an object.
    world.DestroyImmediate(label);
    // The label had to go first: it starts at x = -3.5, close to the point read beside the shadow,
    // and its blue has no red for the comparison below.
    GameObject* floor = world.CreateObject("Floor");
    floor->transform().SetPosition({0, -3, 0});
    // Scaled to a thickness of 0.1 around y = -3, the floor has its top at -2.95. The blob's
    // groundHeight and the sampled points use the same value.
    floor->transform().SetLocalScale({10, 0.1f, 10});
    auto* fr = floor->AddComponent<MeshRenderer>();
    fr->materials = {Flat(ShaderKind::Unlit, {1, 1, 1})};
    GameObject* body = world.CreateObject("Body");
    body->transform().SetPosition({3, -1, 0});
    auto* blob = body->AddComponent<BlobShadow>();
    blob->groundHeight = -2.95f;
    blob->size = 2;
    blob->opacity = 0.5f;
    Frame();
    Rgb under = AtScreen(c.WorldToScreenPoint({3, -2.95f, 0}));
    Rgb beside = AtScreen(c.WorldToScreenPoint({-3, -2.95f, 0}));
    // The floor is white and unlit, so the red channel alone shows how much the blob darkens it.
    EXPECT_LT(under.r, beside.r - 40) << under << " vs " << beside;
}

TEST_F(Overlay, TrailFollowsTheObjectAndClearEmptiesIt) {
    Looking();
    GameObject* go = world.CreateObject("Shot");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 10;
    trail->startWidth = trail->endWidth = 0.4f;
    trail->startColor = trail->endColor = {1, 1, 0, 1};
    // White, so that the trail's own start and end colour decides what is seen: yellow.
    trail->materials = {Flat(ShaderKind::Unlit, {1, 1, 1})};
    // Nine stops from x = -4 to x = 4 with a frame at each, because the trail gathers its points
    // as frames pass.
    for (int i = 0; i <= 8; ++i) {
        go->transform().SetPosition({-4.0f + static_cast<float>(i), 0, 0});
        Frame();
    }
    Camera& c = *RenderSystem::Of(world).cameras()[0];
    EXPECT_GE(trail->positionCount(), 8);
    EXPECT_TRUE(Near(AtScreen(c.WorldToScreenPoint({-2, 0, 0})), {255, 255, 0}, 8));
    trail->Clear();
    // Emission is stopped as well, so that the next frame does not start a new trail at the
    // object.
    trail->emitting = false;
    Frame();
    EXPECT_TRUE(Near(AtScreen(c.WorldToScreenPoint({-2, 0, 0})), {0, 0, 0}, 8));
}

TEST_F(Overlay, UiIsDrawnOverTheScene) {
    Looking();
    AddBox("Box", {0, 0, 0}, Unlit({1, 0, 0})).transform().SetLocalScale(Vec3(4));
    GameObject* canvasGo = world.CreateObject("Canvas");
    auto* canvas = canvasGo->AddComponent<ui::Canvas>();
    // With a constant pixel size the UI sizes are screen pixels. The centred panel of 40 by 40
    // reaches 20 pixels to each side, so the sample at +30 falls on the box beside it.
    canvas->scaleMode = ui::CanvasScaleMode::ConstantPixelSize;
    GameObject* panel = world.CreateObject("Panel", canvasGo);
    auto* rt = panel->AddComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {40, 40};
    panel->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    GameObject* label = world.CreateObject("Label", canvasGo);
    auto* lt = label->AddComponent<ui::RectTransform>();
    // Anchors and pivot at (0, 0) with an offset of 4 place the label in the corner that the loop
    // below scans, clear of the panel in the middle.
    lt->anchorMin = {0, 0};
    lt->anchorMax = {0, 0};
    lt->pivot = {0, 0};
    lt->anchoredPosition = {4, 4};
    lt->sizeDelta = {200, 40};
    auto* text = label->AddComponent<ui::Text>();
    text->text = "WWWW";
    text->fontSize = 30;
    text->color = {0, 0, 1, 1};
    Frame();
    Frame();
    EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 255, 0}, 4)) << At(width / 2, height / 2);
    EXPECT_TRUE(Near(At(width / 2 + 30, height / 2), {255, 0, 0}, 4)) << "the box beside the panel";
    int blue = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) blue += At(x, y).b > 200 && At(x, y).r < 60 ? 1 : 0;
    EXPECT_GT(blue, 50) << "the label's glyphs from the font atlas";
}

TEST_F(Overlay, InspectorToggleKeyShowsItAndItDrawsOverTheFrame) {
    Looking();
    AddBox("Box", {0, 0, 0}, Unlit({1, 0, 0}));
    Frame();
    // A copy, since the next Frame replaces the fixture's pixels. Nothing in the scene moves, so
    // any difference later comes from the overlay.
    std::vector<uint8_t> plain = pixels;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    int hookCalls = 0;
    // Counts the key presses that get through to hooks. The toggle key must be taken before them,
    // so the count stays 0.
    display->AddEventHook([&](const SDL_Event& ev) { hookCalls += ev.type == SDL_KEYDOWN ? 1 : 0; });
    SDL_PushEvent(&e);
    display->inspector().Select(world.Find("Box"));
    Frame();
    EXPECT_TRUE(display->inspector().visible());
    EXPECT_EQ(hookCalls, 0) << "the toggle key is the inspector's own";
    EXPECT_NE(plain, pixels) << "the overlay drew nothing";
    // SDL copies an event into its queue, so the same one can be pushed again. This second press
    // must hide the overlay and give back exactly the first picture.
    SDL_PushEvent(&e);
    Frame();
    EXPECT_FALSE(display->inspector().visible());
    EXPECT_EQ(plain, pixels);
}

TEST_F(Overlay, SteadyFramesAllocateNothing) {
    Camera& cam = AddCamera("Main", {0, 3, -10}, {15, 0, 0}, {0.1f, 0.1f, 0.1f, 1});
    cam.gameObject().SetTag("MainCamera");
    // Twenty objects in five columns, x from -2 to 2, and four rows, z from 0 to 3, alternating
    // between box and sphere so that two meshes are in use.
    for (int i = 0; i < 20; ++i) {
        MeshRenderer& b = AddBox("Box", {static_cast<float>(i % 5) - 2, 0, static_cast<float>(i / 5)}, Flat(ShaderKind::Standard, {0.8f, 0.3f, 0.2f}), 0,
                                 i % 2 ? "sphere" : "box");
        // Writes a property on the renderer's own material, so the measured frames also handle
        // values that differ from the shader's defaults.
        b.material().SetFloat("_DamageFX", 0.3f);
    }
    AddBox("Glass", {0, 1, 0}, Flat(ShaderKind::Transparent, {0.2f, 0.5f, 1, 0.5f}));
    world.CreateObject("Lamp")->AddComponent<Light>()->range = 20;
    auto* line = world.CreateObject("Beam")->AddComponent<LineRenderer>();
    line->positions = {{-3, 1, 0}, {3, 1, 2}};
    line->materials = {Flat(ShaderKind::Beam, {1, 0, 0})};
    auto* ps = world.CreateObject("Sparks")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 60;
    ps->materials = {Flat(ShaderKind::Additive, {1, 0.8f, 0.2f})};
    auto* text = world.CreateObject("Label")->AddComponent<TextMesh>();
    text->text = "12 Mts";
    GameObject* mover = world.CreateObject("Mover");
    mover->AddComponent<TrailRenderer>();
    mover->AddComponent<BlobShadow>();
    for (int i = 0; i < 90; ++i) {  // warm up: buffers reach their working size
        mover->transform().SetPosition({std::sin(static_cast<float>(i) * 0.1f) * 3, 0, 0});
        Frame();
    }
    StartCountingAllocations();
    // Runs the update and drawing calls directly and not through Frame, so that nothing else the
    // fixture does is counted. The mover keeps moving, which keeps the trail and the blob shadow
    // changing while the count runs.
    for (int i = 0; i < 30; ++i) {
        mover->transform().SetPosition({std::sin(static_cast<float>(i) * 0.1f) * 3, 0, 0});
        display->PumpEvents();
        world.Step(1.0f / 60.0f);
        display->RenderFrame();
    }
    // Counting stops while the argument is evaluated, before a failed check would build its
    // message and allocate for it.
    EXPECT_EQ(StopCountingAllocations(), 0);
}

}  // namespace
}  // namespace rescate::test
