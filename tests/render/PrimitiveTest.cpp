// Built-in primitives face outward: a small box hidden inside each one stays hidden.
#include "RenderFixture.h"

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
