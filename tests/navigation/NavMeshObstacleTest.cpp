#include "navigation/NavFixture.h"

namespace rescate::test {
namespace {

using Obstacles = NavWorld;

// Whether the mesh has a point within 5 cm of `p` across (and a metre up or down).
bool OnMesh(const NavigationSystem& nav, const Vec3& p) {
    Vec3 hit;
    NavPolyRef ref = 0;
    return nav.mesh()->Nearest(p, Vec3(0.05f, 1, 0.05f), hit, ref) && glm::length(Vec2(hit.x - p.x, hit.z - p.z)) < 0.05f;
}

TEST_F(Obstacles, ShapesCutTheirTurnedFootprintWidenedByTheAgentRadius) {
    struct Case {
        NavMeshObstacle::Shape shape;
        float yaw;
        Vec3 cut, kept;  // relative to the obstacle at (-5, 1, -5)
    } cases[] = {
        // A 0.2 x 8 m box, long along its own z; turned 30 degrees its far end lies towards +x.
        {NavMeshObstacle::Shape::Box, 30, {1.5f, 0, 2.6f}, {-1.5f, 0, 2.6f}},
        {NavMeshObstacle::Shape::Box, -30, {-1.5f, 0, 2.6f}, {1.5f, 0, 2.6f}},
        {NavMeshObstacle::Shape::Box, 90, {3.5f, 0, 0}, {0, 0, 1.5f}},
        // Radius 1 plus the agent's 0.5.
        {NavMeshObstacle::Shape::Cylinder, 0, {1.3f, 0, 0}, {1.8f, 0, 0}},
    };
    const Vec3 at{-5, 1, -5};
    for (const Case& c : cases) {
        NavMeshObstacle* o = Door(at, {0.2f, 2, 8}, true);
        o->shape = c.shape;
        o->radius = 1;
        o->transform().SetRotation(math::Euler(0, c.yaw, 0));
        world.Step(1.0f / 60);
        EXPECT_FALSE(OnMesh(nav, Vec3(at.x, 0, at.z) + c.cut)) << c.yaw;
        EXPECT_TRUE(OnMesh(nav, Vec3(at.x, 0, at.z) + c.kept)) << c.yaw;
        world.DestroyImmediate(&o->gameObject());
        world.Step(1.0f / 60);
        EXPECT_TRUE(OnMesh(nav, Vec3(at.x, 0, at.z) + c.cut)) << "removed with its object";
    }
}

TEST_F(Obstacles, TheCutFollowsAMovingObstacleAndStopsWhenDisabled) {
    NavMeshObstacle* o = Door({-5, 1, -5}, {1, 2, 1}, true);
    world.Step(1.0f / 60);
    EXPECT_FALSE(OnMesh(nav, {-5, 0, -5}));
    o->transform().SetPosition({-5.05f, 1, -5});  // within the move threshold: left as is
    world.Step(1.0f / 60);
    EXPECT_FALSE(OnMesh(nav, {-5, 0, -5}));
    o->transform().SetPosition({-5, 1, 3});
    world.Step(1.0f / 60);
    EXPECT_TRUE(OnMesh(nav, {-5, 0, -5}));
    EXPECT_FALSE(OnMesh(nav, {-5, 0, 3}));
    o->SetEnabled(false);
    world.Step(1.0f / 60);
    EXPECT_TRUE(OnMesh(nav, {-5, 0, 3}));
    EXPECT_FALSE(o->carved());
}

TEST_F(Obstacles, AgentsCrossAnUnlockedDoorwayAndRouteRoundALockedOne) {
    // The only way east is the 4 m gap north of the wall; a locked door there forces a long
    // way: here there is none, so the agent stops short until the door opens.
    NavMeshObstacle* door = Door({0, 1, 8}, {0.4f, 2, 4}, false);
    NavMeshAgent* a = Agent({-5, 0, 8});
    ASSERT_TRUE(a->SetDestination({5, 0, 8}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    door->carving = true;  // locked while the agent is on its way
    world.RunFrames(240);
    EXPECT_LT(a->transform().position().x, -0.5f);
    EXPECT_NE(a->pathStatus(), NavPathStatus::Complete);
    door->carving = false;
    world.Step(1.0f / 60);
    ASSERT_TRUE(a->SetDestination({5, 0, 8.5f}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    EXPECT_LT(WalkUntilArrived(*a, 600), 600);
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// An 80 m hall with a row of pillars down its middle: many polygons along the way.
NavGeometry LongHall() {
    NavGeometry g;
    g.AddQuad(-40, -4, 40, 4, 0);
    for (int i = 0; i < 18; ++i) g.AddBox({-34.0f + 4.0f * static_cast<float>(i), 1, 0}, {0.25f, 1, 0.25f});
    return g;
}

TEST(ObstaclesFarAhead, ADoorLockedFarAlongTheCorridorStopsTheAgentWhenItGetsThere) {
    Log::ClearCapture();
    World world;
    NavigationSystem& nav = NavigationSystem::Of(world);
    nav.SetCacheDir("");
    ASSERT_TRUE(nav.Build(LongHall(), NavSettings{}, "Hall")) << nav.lastError();
    GameObject* door = world.CreateObject("Door");
    // Its cut rebuilds only the tiles around it, not those at either end of the walk.
    door->transform().SetPosition({20, 1, 0});
    auto* o = door->AddComponent<NavMeshObstacle>();
    o->size = {0.4f, 2, 10};
    o->carving = false;
    GameObject* go = world.CreateObject("Agent");
    go->transform().SetPosition({-37, 0, 2});
    auto* a = go->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(a->SetDestination({37, 0, 2}));
    ASSERT_EQ(a->pathStatus(), NavPathStatus::Complete);
    world.RunFrames(10);
    o->carving = true;  // locked while the agent is still far from it
    world.RunFrames(1500);
    EXPECT_LT(a->transform().position().x, 19.5f);
    EXPECT_GT(a->transform().position().x, 13.0f);  // it walked up to the door
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
    o->carving = false;  // unlocked: on to the end
    world.Step(1.0f / 60);
    ASSERT_TRUE(a->SetDestination({37, 0, 2.5f}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    world.RunFrames(300);
    EXPECT_GT(a->transform().position().x, 35.0f);
}

}  // namespace
}  // namespace rescate::test
