#include "physics/PhysicsFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"

namespace rescate::test {
namespace {

// The journal in sorted order: which side hears a contact first is not promised.
std::vector<std::string> Heard() {
    std::vector<std::string> j = ContactProbe::Journal();
    std::sort(j.begin(), j.end());
    return j;
}

class Contacts : public PhysicsTest {
protected:
    // A static trigger zone and a kinematic visitor that moves into it by its transform.
    void SetUp() override {
        PhysicsTest::SetUp();
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
        zone->AddComponent<ContactProbe>();
        visitor = Box("Visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f});
        visitor->AddComponent<Rigidbody>()->SetKinematic(true);
        visitor->AddComponent<ContactProbe>();
    }
    GameObject* zone = nullptr;
    GameObject* visitor = nullptr;
};

TEST_F(Contacts, TriggerEntersStaysEachStepAndExits) {
    Steps(2);
    EXPECT_TRUE(ContactProbe::Journal().empty());
    visitor->transform().SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Visitor.Enter(Zone)", "Zone.Enter(Visitor)"}));
    ContactProbe::Journal().clear();
    Steps(3);
    EXPECT_EQ(ContactProbe::Count("Zone.Stay(Visitor)"), 3);
    EXPECT_EQ(ContactProbe::Count("Visitor.Stay(Zone)"), 3);
    ContactProbe::Journal().clear();
    visitor->transform().SetPosition({5, 0, 0});
    Steps(2);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Visitor.Exit(Zone)", "Zone.Exit(Visitor)"}));
}

TEST_F(Contacts, DestroyedVisitorLeavesWithoutExit) {
    visitor->transform().SetPosition({0.5f, 0, 0});
    Steps(2);
    ContactProbe::Journal().clear();
    world.Destroy(visitor);  // gone at the end of the next frame, which may still see it stay
    Steps(1);
    EXPECT_EQ(ContactProbe::Count("Zone.Exit(Visitor)"), 0);
    ContactProbe::Journal().clear();
    Steps(3);
    EXPECT_TRUE(ContactProbe::Journal().empty()) << ContactProbe::Journal()[0];
}

// Disabling the collider, its body or its object ends the contact with an exit.
TEST_F(Contacts, DisabledOrDeactivatedVisitorEndsTheContact) {
    for (int how = 0; how < 2; ++how) {
        ContactProbe::Journal().clear();
        visitor->transform().SetPosition({0.5f, 0, 0});
        Steps(2);
        ASSERT_EQ(ContactProbe::Count("Zone.Enter(Visitor)"), 1) << how;
        ContactProbe::Journal().clear();
        if (how == 0)
            visitor->GetComponent<BoxCollider>()->SetEnabled(false);
        else
            visitor->SetActive(false);
        Steps(2);
        EXPECT_EQ(ContactProbe::Count("Zone.Exit(Visitor)"), 1) << how;
        EXPECT_EQ(ContactProbe::Count("Zone.Stay(Visitor)"), 0) << how;
        // The deactivated visitor hears nothing; the disabled collider's object still does.
        EXPECT_EQ(ContactProbe::Count("Visitor.Exit(Zone)"), how == 0 ? 1 : 0) << how;
        visitor->GetComponent<BoxCollider>()->SetEnabled(true);
        visitor->SetActive(true);
        visitor->transform().SetPosition({5, 0, 0});
        Steps(2);
    }
}

TEST_F(Contacts, KinematicBodyCarriesItsChildTriggerAndTellsTheBodyObject) {
    // A trigger on a child of a moving body: the child and the body's object both hear it.
    GameObject* sensor = world.CreateObject("Sensor", visitor);
    sensor->transform().SetLocalPosition({0, 0, 3});
    sensor->AddComponent<SphereCollider>()->SetTrigger(true);
    sensor->AddComponent<ContactProbe>();
    GameObject* wall = Box("Wall", {5, 0, 10}, {4, 4, 1});
    wall->AddComponent<ContactProbe>();
    Steps(2);
    EXPECT_TRUE(ContactProbe::Journal().empty());
    visitor->transform().SetPosition({5, 0, 6.8f});  // sensor now at z 9.8, inside the wall
    Steps(1);
    EXPECT_EQ(ContactProbe::Count("Sensor.Enter(Wall)"), 1);
    EXPECT_EQ(ContactProbe::Count("Visitor.Enter(Wall)"), 1);
    EXPECT_EQ(ContactProbe::Count("Wall.Enter(Sensor)"), 1);
    // The body's own colliders never trigger each other.
    EXPECT_EQ(ContactProbe::Count("Sensor.Enter(Visitor)"), 0);
}

TEST_F(Contacts, FallingBodyPassesThroughATriggerAndOnlyHitsTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10})->AddComponent<ContactProbe>();
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.25f);
    ball->transform().SetPosition({0, 3, 0});  // drops through the zone below
    Box("Mist", {0, 1.5f, 0}, {2, 0.5f, 2}, 0, true)->AddComponent<ContactProbe>();
    Steps(60);
    EXPECT_EQ(ContactProbe::Count("Mist.Enter(Ball)"), 1);
    EXPECT_EQ(ContactProbe::Count("Mist.Exit(Ball)"), 1);
    EXPECT_GE(ContactProbe::Count("Mist.Stay(Ball)"), 1);
    EXPECT_EQ(ContactProbe::Count("Floor.Collision(Ball)"), 1);
    EXPECT_EQ(ContactProbe::Count("Floor.Enter(Ball)"), 0);
    // Moved under a new parent body, a collider rides with that body.
    GameObject* cart = Ball("Cart", {5, 3, 5}, 0.25f);
    GameObject* lid = Box("Lid", {5, 3.5f, 5}, {0.2f, 0.2f, 0.2f});
    Steps(1);
    lid->transform().SetParent(&cart->transform());
    Steps(60);
    EXPECT_LT(lid->transform().position().y, 1.0f);
}

TEST_F(Contacts, FallingBallReportsCollisionWithPointAndNormal) {
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->AddComponent<ContactProbe>();
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.25f);
    auto* probe = ball->AddComponent<ContactProbe>();
    Steps(60);
    EXPECT_EQ(ContactProbe::Count("Ball.Collision(Floor)"), 1);
    EXPECT_EQ(ContactProbe::Count("Floor.Collision(Ball)"), 1);
    ASSERT_EQ(probe->collisions.size(), 1u);
    const Collision& c = probe->collisions[0];
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3);  // from the floor towards the ball
    EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.05);
    EXPECT_EQ(c.GetContact(0).thisCollider, ball->GetComponent<Collider>());
    EXPECT_GT(c.relativeVelocity.y, 1.0f);  // the floor comes up at the falling ball
    // The ball rests on the floor, written back to its transform.
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03);
}

// A weightless body that game code moves (a self-moving projectile) rests between moves, yet
// still enters the zones and meets the walls it is carried into, and a body that falls on it
// knocks it away.
TEST_F(Contacts, CarriedWeightlessBodyMeetsZonesAndWallsAndIsKnockedByFallingBodies) {
    Box("Wall", {3, 0, 0}, {1, 2, 2})->AddComponent<ContactProbe>();
    GameObject* shot = Ball("Shot", {-3, 0, 0}, 0.1f);
    shot->GetComponent<Rigidbody>()->SetUseGravity(false);
    shot->AddComponent<ContactProbe>();
    for (int i = 0; i < 30 && ContactProbe::Count("Wall.Collision(Shot)") == 0; ++i) {
        shot->transform().Translate({0.2f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_EQ(ContactProbe::Count("Zone.Enter(Shot)"), 1);
    EXPECT_EQ(ContactProbe::Count("Zone.Exit(Shot)"), 1);
    EXPECT_EQ(ContactProbe::Count("Wall.Collision(Shot)"), 1);
    EXPECT_EQ(ContactProbe::Count("Shot.Collision(Wall)"), 1);

    GameObject* still = Ball("Still", {5, 0, 5}, 0.25f);
    still->GetComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 0; i < 5; ++i) {
        still->transform().SetPosition({5, 0, 5.0f + 0.01f * static_cast<float>(i)});
        Steps(1);
    }
    const Vec3 before = still->transform().position();
    Ball("Rock", {5.1f, 1.5f, 5.04f}, 0.25f, 5);
    Steps(40);
    EXPECT_GT(math::Distance(still->transform().position(), before), 0.05f);
}

TEST_F(Contacts, LayerMatrixFromDataLetsBloodFallThroughTheFloor) {
    // layers.json: Blood ignores Default; DeadCharacter ignores PlayerCharacter.
    int blood = world.assets().LayerFromName("Blood");
    ASSERT_GE(blood, 0);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(blood, 0));
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(world.assets().LayerFromName("DeadCharacter"), 8));
    EXPECT_FALSE(physics().GetIgnoreLayerCollision(0, 8));
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* drop = Ball("Drop", {0, 1, 0}, 0.2f, 1, blood);
    GameObject* stone = Ball("Stone", {3, 1, 0}, 0.2f);
    Steps(60);
    EXPECT_LT(drop->transform().position().y, -2);
    EXPECT_NEAR(stone->transform().position().y, 0.2f, 0.03);
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

TEST(LayerMatrix, BadPairsInDataAreReportedAndTheRestApplies) {
    std::string root = std::string(RESCATE_BIN_DIR) + "/physics_layers_test";
    std::filesystem::create_directories(root);
    std::ofstream(root + "/layers.json") << R"({"layers": ["Default", "", "", "Level", "", "", "", "", "Player"],
        "swarmLayers": ["Mist"],
        "ignoreCollisions": [["Player", "Lava"], ["Player", 3], "Level", [0, 40], ["Default", "Default"]]})";
    Log::ClearCapture();
    World world(WorldOptions{root, 1});
    PhysicsWorld& pw = PhysicsWorld::Of(world);
    EXPECT_TRUE(pw.GetIgnoreLayerCollision(8, 3));
    EXPECT_TRUE(pw.GetIgnoreLayerCollision(0, 0));
    EXPECT_FALSE(pw.GetIgnoreLayerCollision(8, 0));
    std::vector<std::string> errors;
    for (const LogLine& l : Log::Lines())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("layers.json: swarmLayers[0]: no layer named \"Mist\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("layers.json: ignoreCollisions[0]"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("\"Lava\""), std::string::npos) << errors[1];
    EXPECT_NE(errors[3].find("[0,40]"), std::string::npos) << errors[3];
}

}  // namespace
}  // namespace rescate::test
