// The real renderer under a hidden window: the sun's shadow map, and walls that fade while they
// hide what a camera keeps in sight.
#include <functional>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"

namespace rescate::test {
namespace {

// Renders small scenes and judges them by sampled pixels. A test places cameras, boxes and lights
// in the fixture's world, calls Frame, projects a world point with WorldToScreenPoint and reads
// the colour there with AtScreen. The lighting tests compare brightness at several points of one
// floor, so they depend on ratios more than on exact colours; the wall test uses unlit colours and
// can name what it expects. Scenes are changed between frames, so later cases also show that the
// picture follows the change.
class LightAndSight : public RenderFixture {};

// A sum, not an average: white gives 765, and a limit of 40 per channel is written 3 * 40.
int Brightness(const Rgb& c) { return c.r + c.g + c.b; }

TEST_F(LightAndSight, ABoxShadowFallsOnTheFloorAwayFromTheSun) {
    Camera& cam = AddCamera("Main", {0, 15, 0}, {90, 0, 0}, {0, 0, 0, 1});
    RenderSystem::Of(world).ambient = {0.3f, 0.3f, 0.3f, 1};
    Material white(ShaderKind::Standard);
    // The unit box is scaled to a height of 1 and centred at y = -0.5, so the floor's top lies at
    // y = 0, the height of the sampled points. The 2 m box centred at y = 1 stands on it.
    MeshRenderer& floor = AddBox("Floor", {0, -0.5f, 0}, white);
    floor.transform().SetLocalScale({20, 1, 20});
    MeshRenderer& box = AddBox("Box", {0, 1, 0}, white);
    box.transform().SetLocalScale({1, 2, 1});
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 0, 0});  // shines down and toward +z
    sun->AddComponent<Light>()->type = LightType::Directional;
    // The second row turns shadows off and expects an even floor, which shows that the darkness in
    // the first row comes from the shadow and not from the shading.
    struct Case {
        bool shadows;
        bool darkBehind;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        display->SetShadows(c.shadows);
        Frame();
        // A 2 m box under a sun 50 degrees up throws a shadow about 1.7 m long.
        const Rgb behind = AtScreen(cam.WorldToScreenPoint({0, 0, 1.4f}));
        // The shadow runs from the box's face at z = 0.5 to about 0.5 + 2 / tan 50° = 2.2, so z =
        // 1.4 is well inside it, while x = 1.6 is clear of its 1 m width. The box does not cover
        // these points in the view either: the line from the camera to z = 1.4 passes the box's
        // top height, y = 2, at z = 1.2.
        const Rgb before = AtScreen(cam.WorldToScreenPoint({0, 0, -1.4f}));
        const Rgb beside = AtScreen(cam.WorldToScreenPoint({1.6f, 0, 1.4f}));
        if (c.darkBehind) {
            // Integer arithmetic, so the multiplication has to come first: a lit sum of 600 gives
            // a limit of 360, while 6 / 10 alone would be 0.
            EXPECT_LT(Brightness(behind), Brightness(before) * 6 / 10) << behind << " vs " << before;
            EXPECT_LT(Brightness(behind), Brightness(beside) * 6 / 10) << behind << " vs " << beside;
        } else {
            EXPECT_TRUE(Near(behind, before, 4)) << behind << " vs " << before;
        }
        EXPECT_TRUE(Near(before, beside, 4)) << "lit floor is even: " << before << " vs " << beside;
    }
}

TEST_F(LightAndSight, ShadowsFollowWhatMovesStopsOrGoesAfterKeepingStill) {
    Camera& cam = AddCamera("Main", {0, 15, 0}, {90, 0, 0}, {0, 0, 0, 1});
    RenderSystem::Of(world).ambient = {0.3f, 0.3f, 0.3f, 1};
    Material white(ShaderKind::Standard);
    AddBox("Floor", {0, -0.5f, 0}, white).transform().SetLocalScale({20, 1, 20});
    MeshRenderer& box = AddBox("Box", {0, 1, 0}, white);
    box.transform().SetLocalScale({1, 2, 1});
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 0, 0});  // shadows fall toward +z
    sun->AddComponent<Light>()->type = LightType::Directional;
    // Reads the last rendered frame, so Frame must run before it. It compares two floor points
    // with the same x, and takes the camera by reference so that the projection follows when a
    // step moves the camera.
    auto shadowBehind = [&](float x) {
        const Rgb behind = AtScreen(cam.WorldToScreenPoint({x, 0, 1.4f}));
        const Rgb before = AtScreen(cam.WorldToScreenPoint({x, 0, -1.4f}));
        return Brightness(behind) < Brightness(before) * 6 / 10;
    };
    // The steps build on each other: each starts from the scene the previous one left. Sixty still
    // frames give the renderer time to settle on anything it keeps for unmoving objects, and the
    // single frame after a change leaves the shadow no time to lag behind.
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        bool atOrigin, atFour;  // a shadow behind x = 0 and behind x = 4
    } steps[] = {
        {"kept still", [] {}, 60, true, false},
        {"moved after keeping still", [&] { box.transform().SetPosition({4, 1, 0}); }, 1, false, true},
        {"kept still again", [] {}, 60, false, true},
        {"the camera follows a few metres", [&] { cam.transform().SetPosition({3, 15, 1}); }, 1, false, true},
        {"gone after keeping still", [&] { box.SetEnabled(false); }, 1, false, false},
        {"back", [&] { box.SetEnabled(true); }, 1, false, true},
    };
    for (const Step& st : steps) {
        st.act();
        for (int i = 0; i < st.frames; ++i) Frame();
        EXPECT_EQ(shadowBehind(0), st.atOrigin) << st.what;
        EXPECT_EQ(shadowBehind(4), st.atFour) << st.what;
    }
}

TEST_F(LightAndSight, ALampLightsTheFloorInsideItsConeEvenFromOutsideTheView) {
    Camera& cam = AddCamera("Main", {0, 15, 0}, {90, 0, 0}, {0, 0, 0, 1});
    RenderSystem::Of(world).ambient = {0.1f, 0.1f, 0.1f, 1};
    Material white(ShaderKind::Standard);
    AddBox("Floor", {0, -0.5f, 0}, white).transform().SetLocalScale({40, 1, 40});
    GameObject* lamp = world.CreateObject("Lamp");
    Light* light = lamp->AddComponent<Light>();
    light->type = LightType::Spot;
    light->range = 9;
    light->spotAngle = 60;
    // Both dark points are within the lamp's range of 9, at distances of about 5.7 and 5.8, so it
    // is the cone that leaves them unlit: they lie 45 and 43 degrees off its axis, and a 60 degree
    // spot reaches 30 to either side.
    struct Case {
        const char* what;
        Vec3 position, euler;
        Vec3 lit, dark;  // on the floor, inside and outside the cone
    } cases[] = {
        {"straight down, in view", {0, 4, 0}, {90, 0, 0}, {0, 0, 0}, {4, 0, 0}},
        // The lamp itself is beyond the right edge of the view; only its cone reaches in.
        {"from beyond the edge", {13, 3, 0}, {45, -90, 0}, {10, 0, 0}, {10, 0, 4}},
    };
    for (const Case& c : cases) {
        lamp->transform().SetPosition(c.position);
        lamp->transform().SetEulerAngles(c.euler);
        Frame();
        // Checks the premise of the case. For the lamp at x = 13 the limit is the full width, so
        // it must project past the right edge; for the one at x = 0 the limit is 0.
        ASSERT_GT(cam.WorldToScreenPoint(c.position).x, static_cast<float>(width) * (c.position.x > 0 ? 1.0f : 0.0f))
            << c.what;
        const Rgb lit = AtScreen(cam.WorldToScreenPoint(c.lit));
        const Rgb dark = AtScreen(cam.WorldToScreenPoint(c.dark));
        EXPECT_GT(Brightness(lit), 3 * Brightness(dark)) << c.what << ": " << lit << " vs " << dark;
        EXPECT_LT(Brightness(dark), 3 * 40) << c.what << ": outside the cone only the ambient light: " << dark;
    }
}

TEST_F(LightAndSight, AWallHidingTheSubjectFadesInItsViewAndIsRestoredWhenItNoLongerHides) {
    // Two views side by side from the same place; only the left one keeps the player in sight.
    Camera& left = AddCamera("Left", {0, 10, -10}, {45, 0, 0}, {0, 0, 0, 1});
    Camera& right = AddCamera("Right", {0, 10, -10}, {45, 0, 0}, {0, 0, 0, 1});
    left.rect = {0, 0, 0.5f, 1};
    right.rect = {0.5f, 0, 0.5f, 1};
    GameObject* player = world.CreateObject("Player");
    MeshRenderer& body = AddBox("Body", {0, 1, 0}, Unlit({1, 0, 0}));
    // As a child, the body moves with the player when only the player is repositioned below. Local
    // y = 1 with a height of 2 puts its feet at the player's origin and its centre at the chest
    // point.
    body.transform().SetParent(&player->transform(), false);
    body.transform().SetLocalPosition({0, 1, 0});
    body.transform().SetLocalScale({0.8f, 2, 0.8f});
    // The line from the camera at (0, 10, -10) to the chest at (0, 1, 0) crosses z = -2 at y =
    // 2.8, inside the wall's span of 0 to 4, so the wall really hides the player.
    MeshRenderer& wall = AddBox("Wall", {0, 2, -2}, Unlit({0, 0, 1}));
    wall.transform().SetLocalScale({6, 4, 0.5f});
    left.keepInSight = {player};

    Frame();
    const Vec3 chest{0, 1, 0};
    const Rgb seen = AtScreen(left.WorldToScreenPoint(chest));
    // Both colours must be present in one pixel: a solid wall would leave no red, and a wall left
    // out altogether would leave no blue.
    EXPECT_GT(seen.r, 150) << "the player shows through the faded wall: " << seen;
    EXPECT_GT(seen.b, 20) << "the wall is faded, not gone: " << seen;
    EXPECT_TRUE(Near(AtScreen(right.WorldToScreenPoint(chest)), {0, 0, 255})) << "the other view keeps its wall";

    // The line of sight to the player now crosses z = -2 at about x = 3.4, y = 4.9, past the
    // wall's edge at x = 3 and above its top at 4. One frame has to be enough to make the wall
    // solid again.
    player->transform().SetPosition({6, 0, 4});  // out from behind the wall
    Frame();
    EXPECT_TRUE(Near(AtScreen(left.WorldToScreenPoint(chest)), {0, 0, 255})) << "the wall is solid again";
    EXPECT_TRUE(Near(AtScreen(left.WorldToScreenPoint({6, 1, 4})), {255, 0, 0})) << "the player is in plain view";
}

}  // namespace
}  // namespace rescate::test
