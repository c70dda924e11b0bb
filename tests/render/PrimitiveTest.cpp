// Built-in primitives face outward: a small box hidden inside each one stays hidden.
#include "RenderFixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/Light.h"

namespace rescate::test {
namespace {

class Primitives : public RenderFixture {};

TEST_F(Primitives, EveryClosedShapeHidesWhatIsInsideIt) {
    Camera& cam = AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    MeshRenderer& inner = AddBox("Inner", {0, 0, 0}, Unlit({1, 0, 0}));
    inner.transform().SetLocalScale(Vec3(0.2f));
    for (const char* shape : {"box", "sphere", "capsule", "cylinder", "cone"}) {
        MeshRenderer& outer = AddBox(shape, {0, 0, 0}, Unlit({0, 1, 0}), 0, shape);
        outer.transform().SetLocalScale(Vec3(3));
        if (std::string(shape) == "cone") outer.transform().SetPosition({0, -1, 0});
        Frame();
        EXPECT_TRUE(Near(At(width / 2, height / 2), {0, 255, 0})) << shape << " shows " << At(width / 2, height / 2);
        world.DestroyImmediate(&outer.gameObject());
    }
    // Without a cover the inner box shows: the check above can fail.
    Frame();
    EXPECT_TRUE(Near(At(width / 2, height / 2), {255, 0, 0}));
    (void)cam;
}

// A round shape far enough to be drawn with fewer triangles looks as it does at its finest:
// lit nearly the same, its outline off by a pixel here and there.
TEST_F(Primitives, FarRoundShapesDrawFewerTrianglesAndLookTheSame) {
    AddCamera("Main", {0, 0, -10}, {0, 0, 0}, {0, 0, 0, 1});
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({30, 40, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;
    Material lit(ShaderKind::Standard);
    lit.SetColor({0.9f, 0.6f, 0.3f, 1});
    for (const char* shape : {"capsule", "sphere", "cylinder"}) {
        for (float distance : {8.0f, 20.0f, 30.0f}) {
            MeshRenderer& r = AddBox(shape, {0, 0, distance - 10}, lit, 0, shape);
            r.transform().SetEulerAngles({20, 0, 70});
            display->SetRoundingPixels(0);
            Frame();
            const std::vector<uint8_t> finest = pixels;
            const int finestTriangles = display->trianglesDrawn();
            display->SetRoundingPixels(0.5f);
            Frame();
            EXPECT_LT(display->trianglesDrawn(), finestTriangles) << shape << " at " << distance << " m";
            // Pixels the shape covers in one frame and not the other, and how far apart the colours
            // of those it covers in both are, on average.
            int covered = 0, outline = 0, both = 0;
            double shade = 0;
            for (size_t i = 0; i < pixels.size(); i += 4) {
                const bool was = finest[i] + finest[i + 1] + finest[i + 2] > 0, is = pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
                covered += was;
                if (was != is) {
                    ++outline;
                } else if (was) {
                    int worst = 0;
                    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pixels[i + c] - finest[i + c]));
                    shade += worst;
                    ++both;
                }
            }
            ASSERT_GT(covered, 20) << shape << " at " << distance << " m is not on screen";
            // A few pixels of the outline of a shape this small; a wrong version or wrong normals change most.
            EXPECT_LE(outline, covered / 10 + 2) << shape << " at " << distance << " m of " << covered << " pixels";
            EXPECT_LE(shade / std::max(both, 1), 6.0) << shape << " at " << distance << " m";
            world.DestroyImmediate(&r.gameObject());
        }
    }
}

TEST_F(Primitives, FlatShapesShowOnlyTheirFrontSide) {
    struct Case {
        const char* mesh;
        Vec3 cameraPos, cameraEuler;
        bool visible;
    } cases[] = {
        {"plane", {0, 10, 0}, {90, 0, 0}, true},    // looking down at the floor
        {"plane", {0, -10, 0}, {-90, 0, 0}, false},  // from below
        {"quad", {0, 0, -10}, {0, 0, 0}, true},     // looking along +z at its face
        {"quad", {0, 0, 10}, {0, 180, 0}, false},   // from behind
    };
    for (auto& c : cases) {
        Camera& cam = AddCamera("Cam", c.cameraPos, c.cameraEuler, {0, 0, 0, 1});
        MeshRenderer& m = AddBox(c.mesh, {0, 0, 0}, Unlit({1, 1, 1}), 0, c.mesh);
        Frame();
        EXPECT_EQ(Near(At(width / 2, height / 2), {255, 255, 255}), c.visible)
            << c.mesh << " from " << c.cameraPos.x << "," << c.cameraPos.y << "," << c.cameraPos.z;
        world.DestroyImmediate(&m.gameObject());
        world.DestroyImmediate(&cam.gameObject());
    }
}

}  // namespace
}  // namespace rescate::test
