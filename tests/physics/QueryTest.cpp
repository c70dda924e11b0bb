#include "physics/PhysicsFixture.h"

namespace rescate::test {
namespace {

class Queries : public PhysicsTest {};

// Layers by number: 0 Default, 3 Level, 8 PlayerCharacter, 9 Enemy, 14 Pickup.
TEST_F(Queries, RayHitsTheNearerBoxTheMaskAllows) {
    struct Case {
        int nearLayer, farLayer;
        unsigned mask;
        const char* expect;  // "" for no hit
    } cases[] = {
        {0, 0, kAllLayers, "Near"}, {3, 0, 9, "Near"},       {5, 0, 9, "Far"},       {5, 3, 9, "Far"},
        {5, 8, 9, ""},              {8, 9, 0x4300, "Near"},   {3, 14, 0x4300, "Far"}, {8, 0, 257, "Near"},
        {9, 0, 257, "Far"},         {9, 14, 257, ""},         {31, 0, 1u << 31, "Near"},
    };
    for (const Case& c : cases) {
        World w;
        auto make = [&](const char* name, float z, int layer) {
            GameObject* go = w.CreateObject(name);
            go->SetLayer(layer);
            go->transform().SetPosition({0, 0, z});
            go->AddComponent<BoxCollider>();
        };
        make("Far", 10, c.farLayer);
        make("Near", 5, c.nearLayer);
        RaycastHit hit;
        bool got = PhysicsWorld::Of(w).Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, c.mask);
        std::string name = got ? hit.gameObject()->name() : "";
        EXPECT_EQ(name, c.expect) << "near " << c.nearLayer << " far " << c.farLayer << " mask " << c.mask;
        if (name == "Near") {
            EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
            EXPECT_NEAR(hit.point.z, 4.5f, 1e-3);
            EXPECT_NEAR(hit.normal.z, -1, 1e-4);
        }
    }
}

TEST_F(Queries, RayLengthTriggersAndStartingInside) {
    Box("Trigger", {0, 0, 3}, {1, 1, 1}, 0, true);
    Box("Wall", {0, 0, 8}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 2}, hit));  // direction need not be unit
    EXPECT_EQ(hit.gameObject()->name(), "Trigger");
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 7.4f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 7.6f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}, hit));  // no direction, no hit
    // A ray that starts inside a collider does not hit that collider.
    ASSERT_TRUE(physics().Raycast({0, 0, 8}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Trigger");
    std::vector<RaycastHit> all;
    EXPECT_EQ(physics().RaycastAll({0, 0, -5}, {0, 0, 1}, all), 2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject()->name(), "Trigger");
    EXPECT_EQ(all[1].gameObject()->name(), "Wall");
}

TEST_F(Queries, OverlapsReturnCollidersNotObjects) {
    GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
    crate->AddComponent<SphereCollider>()->SetCenter({0, 0.5f, 0});  // a second collider
    Box("Far", {10, 0, 0}, {1, 1, 1});
    Box("OtherLayer", {1, 0, 0}, {1, 1, 1}, 9);
    Box("Zone", {0, 0, 1}, {1, 1, 1}, 0, true);
    std::vector<Collider*> found;
    EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 2, found, 1u, QueryTriggers::Ignore), 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject().name(), "Crate");
    EXPECT_EQ(found[1]->gameObject().name(), "Crate");
    EXPECT_NE(found[0], found[1]);
    EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 2, found), 4);
    // A turned box: its corner reaches the zone only when turned by 45 degrees.
    EXPECT_EQ(physics().OverlapBox({0, 0, 2.1f}, {0.5f, 0.5f, 0.5f}, math::Identity, found, 1u), 0);
    EXPECT_EQ(physics().OverlapBox({0, 0, 2.1f}, {0.5f, 0.5f, 0.5f}, math::Euler(0, 45, 0), found, 1u), 1);
    EXPECT_TRUE(physics().CheckSphere({1, 0, 0}, 0.2f, 1u << 9));
    EXPECT_FALSE(physics().CheckSphere({5, 0, 0}, 0.2f));
}

TEST_F(Queries, SphereCastFindsTheGapARayMisses) {
    Box("Post", {0.8f, 0, 5}, {0.4f, 1, 0.4f});
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    ASSERT_TRUE(physics().SphereCast({0, 0, 0}, 0.7f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject()->name(), "Post");
    EXPECT_GT(hit.distance, 4.0f);
    EXPECT_LT(hit.distance, 4.8f);
    // A sphere that starts inside a collider ignores it.
    EXPECT_FALSE(physics().SphereCast({0.8f, 0, 5}, 0.1f, {0, 1, 0}, hit, 5));
}

TEST_F(Queries, MovedStaticCollidersAreFoundWhereTheyNowAre) {
    GameObject* door = Box("Door", {0, 0, 5}, {1, 1, 1});
    Steps(1);
    door->transform().SetPosition({0, 0, -5});
    Steps(1);
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, hit));
    // A new layer counts at once for masks.
    door->SetLayer(9);
    Steps(1);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, -1}, hit, INFINITY, 1u));
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, -1}, hit, INFINITY, 1u << 9));
}

}  // namespace
}  // namespace rescate::test

#include "platform/physics/MeshCollider.h"

namespace rescate::test {
namespace {

TEST_F(Queries, MeshFloorIsHitFromAboveAndCarriesABall) {
    physics().SetGravity({0, -9.81f, 0});
    GameObject* ground = world.CreateObject("Ground");
    ground->transform().SetPosition({0, 1, 0});
    ground->transform().SetLocalScale({2, 1, 2});
    auto* mesh = ground->AddComponent<MeshCollider>();
    // A ramp rising towards +x: 0 at x = -5, 1 at x = 5 (before the object's scale).
    ASSERT_TRUE(mesh->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 1, 5}, {5, 1, -5}}, {0, 1, 2, 0, 2, 3}));
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 10, 0}, math::Down, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3);
    EXPECT_LT(hit.normal.x, 0);  // the slope faces back down the ramp
    EXPECT_GT(hit.normal.y, 0.9f);
    GameObject* ball = Ball("Ball", {8, 3, 0}, 0.3f);
    Steps(100);
    EXPECT_GT(ball->transform().position().y, 1.0f);  // it landed on the mesh and rolls
    EXPECT_LT(ball->transform().position().x, 8);
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}}, {}));
}

}  // namespace
}  // namespace rescate::test
