/*
 * Checks rays, sphere casts and overlaps by placing colliders at known spots and comparing the
 * answers with distances worked out by hand. Most scenes go into the fixture's world, which
 * googletest makes anew for each test; the mask test builds one world per case instead. Where
 * objects move or change layer, steps are run before the queries. The long random test has no
 * hand-worked answers and compares Raycast with RaycastAll. The mesh test reuses the Queries
 * fixture from a second unnamed namespace, which works because both blocks are in one source file.
 */
#include "physics/PhysicsFixture.h"

#include <cmath>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Random.h"

namespace rescate::test {
namespace {

class Queries : public PhysicsTest {};

// Layers by number: 0 Default, 3 Level, 8 PlayerCharacter, 9 Enemy, 14 Pickup.
TEST_F(Queries, RayHitsTheNearerBoxTheMaskAllows) {
    // Masks are sums of layer bits: 9 is layers 0 and 3, 257 is layers 0 and 8, and 0x4300 is
    // layers 8, 9 and 14. So {5, 0, 9} must pass through the near box, whose layer 5 is not in the
    // mask, and report the far one.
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
        // The far box is made first, so an answer that merely followed creation order would fail.
        make("Far", 10, c.farLayer);
        make("Near", 5, c.nearLayer);
        RaycastHit hit;
        // No step has run in this world, so the query itself has to take new colliders into
        // account.
        bool got = PhysicsWorld::Of(w).Raycast({0, 0, 0}, {0, 0, 1}, hit, INFINITY, c.mask);
        std::string name = got ? hit.gameObject()->name() : "";
        EXPECT_EQ(name, c.expect) << "near " << c.nearLayer << " far " << c.farLayer << " mask " << c.mask;
        if (name == "Near") {
            // The box is 1 m wide around z = 5, so its front face is at 4.5 and its normal points
            // back at the ray.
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
    // The wall's front face is at 8 - 0.5 = 7.5, so a length of 7.4 falls short and 7.6 reaches
    // it.
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 7.4f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 7.6f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}, hit));  // no direction, no hit
    // A ray that starts inside a collider does not hit that collider.
    ASSERT_TRUE(physics().Raycast({0, 0, 8}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Trigger");
    std::vector<RaycastHit> all;
    // From z = -5 the ray crosses both boxes; the list must hold one hit per collider, nearest
    // first.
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
    // Mask 1u drops OtherLayer and Ignore drops Zone, while Far is out of reach. What is left is
    // the crate's box and its sphere, two entries for one object.
    EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 2, found, 1u, QueryTriggers::Ignore), 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject().name(), "Crate");
    EXPECT_EQ(found[1]->gameObject().name(), "Crate");
    EXPECT_NE(found[0], found[1]);
    // With the default mask and trigger mode OtherLayer and Zone count as well: 2 + 2 = 4.
    EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, 2, found), 4);
    // A turned box: its corner reaches the zone only when turned by 45 degrees.
    EXPECT_EQ(physics().OverlapBox({0, 0, 2.1f}, {0.5f, 0.5f, 0.5f}, math::Identity, found, 1u), 0);
    // Zone ends at z = 1.5. Unturned, the query box starts at 2.1 - 0.5 = 1.6 and misses; turned,
    // its corner reaches 2.1 - 0.707 = 1.393.
    EXPECT_EQ(physics().OverlapBox({0, 0, 2.1f}, {0.5f, 0.5f, 0.5f}, math::Euler(0, 45, 0), found, 1u), 1);
    EXPECT_TRUE(physics().CheckSphere({1, 0, 0}, 0.2f, 1u << 9));
    EXPECT_FALSE(physics().CheckSphere({5, 0, 0}, 0.2f));
}

TEST_F(Queries, SphereCastFindsTheGapARayMisses) {
    Box("Post", {0.8f, 0, 5}, {0.4f, 1, 0.4f});
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The post begins at x = 0.6, inside the sphere's radius of 0.7. Contact comes when the centre
    // is sqrt(0.49 - 0.36) = 0.36 short of the front edge at z = 4.8, so the distance is about
    // 4.44.
    ASSERT_TRUE(physics().SphereCast({0, 0, 0}, 0.7f, {0, 0, 1}, hit, 20));
    EXPECT_EQ(hit.gameObject()->name(), "Post");
    EXPECT_GT(hit.distance, 4.0f);
    EXPECT_LT(hit.distance, 4.8f);
    // A sphere that starts inside a collider ignores it.
    EXPECT_FALSE(physics().SphereCast({0.8f, 0, 5}, 0.1f, {0, 1, 0}, hit, 5));
}

TEST_F(Queries, MovedStaticCollidersAreFoundWhereTheyNowAre) {
    GameObject* door = Box("Door", {0, 0, 5}, {1, 1, 1});
    // Stepping before the move lets the world take the door in at its old place, so the rays below
    // test an update and not a first insertion.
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

// Rays that skip the swarm layers (projectiles looking ahead) search a tree of their own; in a
// scene that moves, falls, changes layers and loses colliders they must find exactly what a
// ray through the whole world finds.
TEST_F(Queries, RaysSkippingTheSwarmFindWhatTheWholeWorldFinds) {
    const int swarm = world.assets().LayerFromName("Projectile");
    // A negative layer number must stop the test here, because the shift below would be undefined.
    ASSERT_GE(swarm, 0);
    const unsigned skipSwarm = kAllLayers & ~(1u << swarm);
    Random& r = world.random();
    std::vector<GameObject*> crates, shots;
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 30; ++i)
        crates.push_back(Box("Crate" + std::to_string(i), {r.Range(-15.0f, 15.0f), 0.5f, r.Range(-15.0f, 15.0f)},
                             {1, 1, 1}, i % 3 == 0 ? 3 : 0));
    for (int i = 0; i < 12; ++i) Ball("Ball" + std::to_string(i), {r.Range(-15.0f, 15.0f), 3, r.Range(-15.0f, 15.0f)}, 0.4f);
    GameObject* lift = Box("Lift", {0, 1, 0}, {2, 0.2f, 2});
    lift->AddComponent<Rigidbody>()->SetKinematic(true);
    Box("Zone", {5, 1, 5}, {4, 2, 4}, 0, true);
    for (int i = 0; i < 200; ++i) {
        GameObject* shot = Ball("Shot" + std::to_string(i), {r.Range(-15.0f, 15.0f), 1, r.Range(-15.0f, 15.0f)}, 0.1f, 0.05f, swarm);
        shot->GetComponent<Rigidbody>()->SetUseGravity(false);
        shots.push_back(shot);
    }
    Steps(30);
    // These changes touch crates 0 to 9, then 12 and 13, so no destroyed crate is used again.
    for (int i = 0; i < 10; ++i) crates[static_cast<size_t>(i)]->transform().Translate({r.Range(-3.0f, 3.0f), 0, 2});
    lift->transform().SetPosition({0, 2, 3});
    shots[0]->SetLayer(0);  // now an ordinary ball
    crates[12]->SetLayer(swarm);
    world.Destroy(crates[13]);
    for (GameObject* s : shots) s->transform().Translate({0.3f, 0, 0.2f}, Space::World);
    Steps(2);

    std::vector<RaycastHit> all;
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 from{r.Range(-18.0f, 18.0f), r.Range(0.2f, 2.5f), r.Range(-18.0f, 18.0f)};
        const Vec3 dir{r.Range(-1.0f, 1.0f), r.Range(-0.3f, 0.1f), r.Range(-1.0f, 1.0f)};
        const float length = r.Range(0.5f, 30.0f);
        // Alternating the mode tests rays with and without Zone in the same scene.
        const QueryTriggers triggers = i % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;
        RaycastHit hit;
        const bool got = physics().Raycast(from, dir, hit, length, skipSwarm, triggers);
        const int n = physics().RaycastAll(from, dir, all, length, skipSwarm, triggers);
        // RaycastAll serves as the reference: both must agree on whether anything was hit, and
        // then on the nearest distance.
        ASSERT_EQ(got, n > 0) << "ray " << i;
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, all[0].distance, 1e-4f) << "ray " << i;
        // When the two nearest hits are within 1e-4 of each other either collider is a fair
        // answer, so the identity check is skipped. A single hit uses 1.0 as its gap and is
        // checked.
        if (std::fabs(all.size() > 1 ? all[1].distance - all[0].distance : 1.0f) > 1e-4f) {
            EXPECT_EQ(hit.collider, all[0].collider) << "ray " << i;
        }
        EXPECT_NE(hit.gameObject()->layer(), swarm);
    }
    // Keeps the comparison from passing on rays that nearly all miss.
    EXPECT_GT(hits, 100);
    // A ray that takes the swarm layer sees the shots.
    const Vec3 at = shots[5]->transform().position();
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(at + Vec3(0, 0, -2), {0, 0, 1}, hit, 5, kAllLayers));
    EXPECT_EQ(hit.gameObject(), shots[5]);
    // Another collider may lie within 2.5 m, so a hit is allowed as long as it isn't this shot.
    // The query must come first in the condition, as hit still holds the shot from the ray before.
    EXPECT_FALSE(physics().Raycast(at + Vec3(0, 0, -2), {0, 0, 1}, hit, 2.5f, skipSwarm) &&
                 hit.gameObject() == shots[5]);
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
    // Halfway up the ramp the height is 0.5, plus 1 for the object's position.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3);
    EXPECT_LT(hit.normal.x, 0);  // the slope faces back down the ramp
    EXPECT_GT(hit.normal.y, 0.9f);
    GameObject* ball = Ball("Ball", {8, 3, 0}, 0.3f);
    // At x = 8 the surface is at 1.9, so two seconds leave time to land and roll towards -x. A
    // ball that fell through would end far below 1.0, the ramp's lowest point.
    Steps(100);
    EXPECT_GT(ball->transform().position().y, 1.0f);  // it landed on the mesh and rolls
    EXPECT_LT(ball->transform().position().x, 8);
    // One vertex without triangles is no mesh, and SetMesh must report that by returning false.
    EXPECT_FALSE(mesh->SetMesh({{0, 0, 0}}, {}));
}

}  // namespace
}  // namespace rescate::test
