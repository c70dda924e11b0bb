// Screen, viewport and world points through a camera, without a window.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace rescate::test {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct CameraMath : ::testing::Test {
    CameraMath() {
        Input::Of(world).devices().screenSize = {800, 400};
        GameObject* go = world.CreateObject("Cam");
        go->transform().SetPosition({1, 10, -4});
        go->transform().SetEulerAngles({60, 30, 0});  // looking down and to the right, like the follow camera
        cam = go->AddComponent<Camera>();
    }
    World world;
    Camera* cam;
};

TEST_F(CameraMath, ViewportAndWorldPointsRoundTrip) {
    const Vec3 cases[] = {{0.5f, 0.5f, 10}, {0, 0, 5}, {1, 1, 20}, {0.25f, 0.8f, 0.5f}, {1.3f, -0.2f, 7}};
    for (const Vec3& v : cases) {
        Vec3 w = cam->ViewportToWorldPoint(v);
        ExpectNear(cam->WorldToViewportPoint(w), v);
        Vec3 s = cam->ViewportToScreenPoint(v);
        ExpectNear(cam->ScreenToWorldPoint(s), w, 1e-2f);
        ExpectNear(cam->WorldToScreenPoint(w), s, 1e-2f);
    }
    // The viewport's centre lies straight ahead at the given distance.
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), cam->transform().position() + cam->transform().forward() * 10.0f);
}

TEST_F(CameraMath, ScreenRaysPassThroughTheProjectedPoint) {
    // A ray through the screen point of a world point passes through that point.
    const Vec3 targets[] = {{0, 0, 0}, {5, 0, 3}, {-2, 1, 8}};
    for (const Vec3& t : targets) {
        Vec3 s = cam->WorldToScreenPoint(t);
        Ray r = cam->ScreenPointToRay({s.x, s.y, 0});
        EXPECT_NEAR(glm::length(r.direction), 1, 1e-4f);
        float along = glm::dot(t - r.origin, r.direction);
        EXPECT_GT(along, 0);
        ExpectNear(r.GetPoint(along), t, 2e-2f);
    }
    Ray centre = cam->ScreenPointToRay({400, 200, 0});
    ExpectNear(centre.direction, cam->transform().forward());
}

TEST_F(CameraMath, ViewportRectShiftsScreenPointsIntoItsPart) {
    // The right half of a split screen: the viewport's centre is at three quarters across.
    cam->rect = {0.5f, 0, 0.5f, 1};
    Vec3 s = cam->ViewportToScreenPoint({0.5f, 0.5f, 3});
    EXPECT_FLOAT_EQ(s.x, 600);
    EXPECT_FLOAT_EQ(s.y, 200);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);  // 400 x 400 pixels
    Vec4 px = cam->pixelRect();
    EXPECT_EQ(px, Vec4(400, 0, 400, 400));
    // A rectangle reaching past the screen is clipped to it.
    cam->rect = {0.75f, -0.5f, 0.5f, 1};
    EXPECT_EQ(cam->pixelRect(), Vec4(600, 0, 200, 200));
}

TEST_F(CameraMath, MainCameraIsTheEnabledTaggedOne) {
    EXPECT_EQ(Camera::Main(world), nullptr);
    GameObject* other = world.CreateObject("Other");
    other->SetTag("MainCamera");
    auto* disabled = other->AddComponent<Camera>();
    disabled->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    cam->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(world), cam);
    cam->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    disabled->SetEnabled(true);
    EXPECT_EQ(Camera::Main(world), disabled);
}

TEST_F(CameraMath, CullingMaskSelectsLayers) {
    cam->cullingMask = (1 << 0) | (1 << 12);
    EXPECT_TRUE(cam->SeesLayer(0));
    EXPECT_TRUE(cam->SeesLayer(12));
    EXPECT_FALSE(cam->SeesLayer(9));
    cam->cullingMask &= ~(1 << 12);  // the follow camera hiding the blood layer
    EXPECT_FALSE(cam->SeesLayer(12));
    cam->cullingMask = -1;
    EXPECT_TRUE(cam->SeesLayer(31));
    EXPECT_FALSE(cam->SeesLayer(32));
}

}  // namespace
}  // namespace rescate::test
