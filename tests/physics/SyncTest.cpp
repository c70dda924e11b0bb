// Only what changed is pushed into Bullet: every way a collider's place, size, layer or body can
// change must still reach it, including changes that come from an object above it.
#include "physics/PhysicsFixture.h"

#include <functional>

#include "platform/core/AssetDatabase.h"

namespace rescate::test {
namespace {

class Sync : public PhysicsTest {};

// A rig: Base > Holder > Crate (a 1 m box collider 5 m ahead of the base), with a kinematic body
// on Holder when asked. Each case changes something, steps, and casts rays down the line of
// the crate at z = 5 and z = -5.
TEST_F(Sync, ChangesFromAboveAndAsideReachTheColliders) {
    struct Case {
        const char* what;
        bool body;
        std::function<void(GameObject& base, GameObject& holder, GameObject& crate)> change;
        bool ahead, behind;  // crate hit on the ray at z = +5 / z = -5 (mask: Default only)
    } cases[] = {
        {"nothing", false, [](GameObject&, GameObject&, GameObject&) {}, true, false},
        {"base turns", false, [](GameObject& b, GameObject&, GameObject&) { b.transform().SetEulerAngles({0, 180, 0}); },
         false, true},
        {"base turns, body", true,
         [](GameObject& b, GameObject&, GameObject&) { b.transform().SetEulerAngles({0, 180, 0}); }, false, true},
        {"crate to another layer", false, [](GameObject&, GameObject&, GameObject& c) { c.SetLayer(9); }, false, false},
        {"crate to another layer, body", true, [](GameObject&, GameObject&, GameObject& c) { c.SetLayer(9); }, false,
         false},
        {"crate destroyed after its base turned", true,
         [](GameObject& b, GameObject&, GameObject& c) {
             b.transform().SetEulerAngles({0, 180, 0});
             c.world().DestroyImmediate(&c);
         },
         false, false},
        {"crate under a new parent", false,
         [](GameObject& b, GameObject&, GameObject& c) {
             c.transform().SetParent(&b.transform(), false);
             b.transform().SetEulerAngles({0, 180, 0});
         },
         false, true},
    };
    for (const Case& k : cases) {
        World w;
        GameObject* base = w.CreateObject("Base");
        GameObject* holder = w.CreateObject("Holder", base);
        GameObject* crate = w.CreateObject("Crate", holder);
        crate->transform().SetLocalPosition({0, 0, 5});
        crate->AddComponent<BoxCollider>();
        if (k.body) holder->AddComponent<Rigidbody>()->SetKinematic(true);
        w.Step(w.time().fixedDeltaTime);
        k.change(*base, *holder, *crate);
        w.Step(w.time().fixedDeltaTime);
        PhysicsWorld& p = PhysicsWorld::Of(w);
        EXPECT_EQ(p.Raycast({-3, 0, 5}, {1, 0, 0}, 6, 1u), k.ahead) << k.what;
        EXPECT_EQ(p.Raycast({-3, 0, -5}, {1, 0, 0}, 6, 1u), k.behind) << k.what;
    }
}

// A kinematic body with no collider of its own (a living soldier's ragdoll bone) is left out of
// the physics until it needs it; a trigger below it must still follow every turn of the base,
// the second as well as the first.
TEST_F(Sync, ATriggerUnderAWaitingBoneFollowsEveryMove) {
    World w;
    GameObject* base = w.CreateObject("Base");
    GameObject* bone = w.CreateObject("Bone", base);
    GameObject* sensor = w.CreateObject("Sensor", bone);
    sensor->transform().SetLocalPosition({0, 0, 5});
    bone->AddComponent<Rigidbody>()->SetKinematic(true);
    sensor->AddComponent<BoxCollider>()->SetTrigger(true);
    PhysicsWorld& p = PhysicsWorld::Of(w);
    for (int turn = 0; turn < 4; ++turn) {
        base->transform().SetEulerAngles({0, turn % 2 ? 180.0f : 0.0f, 0});
        w.Step(w.time().fixedDeltaTime);
        const bool ahead = turn % 2 == 0;
        EXPECT_EQ(p.Raycast({-3, 0, 5}, {1, 0, 0}, 6), ahead) << "turn " << turn;
        EXPECT_EQ(p.Raycast({-3, 0, -5}, {1, 0, 0}, 6), !ahead) << "turn " << turn;
    }
}

// A collider on a body's child is not read for its pose when the body moves; a later change of
// scale above it must still be seen, however many moves came between.
TEST_F(Sync, AScaleAboveABodysChildGrowsItsShapeAfterMoves) {
    GameObject* base = world.CreateObject("Base");
    GameObject* holder = world.CreateObject("Holder", base);
    holder->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* crate = world.CreateObject("Crate", holder);
    crate->transform().SetLocalPosition({0, 0, 5});
    crate->AddComponent<BoxCollider>();
    Steps(1);
    for (int i = 1; i <= 3; ++i) {
        base->transform().SetPosition({0, 0, 0.01f * static_cast<float>(i)});
        Steps(1);
    }
    base->transform().SetLocalScale({3, 3, 3});  // the crate now stands 15 m out, 3 m wide
    Steps(1);
    EXPECT_TRUE(physics().Raycast({-3, 1.2f, 15}, {1, 0, 0}, 6));
    EXPECT_FALSE(physics().Raycast({-3, 0, 5}, {1, 0, 0}, 6));
}

// Projectiles on the swarm layer sit in a tree of their own: they still meet zones and walls
// they are carried into, and meet each other exactly when the layer matrix says so.
TEST_F(Sync, SwarmShotsMeetZonesWallsAndEachOtherAsTheLayersSay) {
    struct Case {
        bool shotsCollide;
        int shotOnShot;  // collisions the first shot hears from the second
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& k : cases) {
        ContactProbe::Journal().clear();
        World w;
        const int swarm = w.assets().LayerFromName("Projectile");
        ASSERT_GE(swarm, 0);
        PhysicsWorld& p = PhysicsWorld::Of(w);
        EXPECT_TRUE(p.GetIgnoreLayerCollision(swarm, swarm));
        if (k.shotsCollide) p.IgnoreLayerCollision(swarm, swarm, false);
        auto make = [&](const char* name, Vec3 at, Vec3 size, bool trigger) {
            GameObject* go = w.CreateObject(name);
            go->transform().SetPosition(at);
            auto* box = go->AddComponent<BoxCollider>();
            box->SetSize(size);
            box->SetTrigger(trigger);
            go->AddComponent<ContactProbe>();
        };
        make("Zone", {0, 0, 0}, {2, 2, 2}, true);
        make("Wall", {4, 0, 0}, {1, 2, 2}, false);
        auto shot = [&](const char* name, Vec3 at) {
            GameObject* go = w.CreateObject(name);
            go->SetLayer(swarm);
            go->transform().SetPosition(at);
            go->AddComponent<SphereCollider>()->SetRadius(0.1f);
            go->AddComponent<Rigidbody>()->SetUseGravity(false);
            go->AddComponent<ContactProbe>();
            return go;
        };
        GameObject* a = shot("ShotA", {-3, 0, 0});
        GameObject* b = shot("ShotB", {-2.9f, 0, 0.5f});  // crosses A's path at the zone
        for (int i = 0; i < 40 && ContactProbe::Count("Wall.Collision(ShotA)") == 0; ++i) {
            a->transform().Translate({0.2f, 0, 0}, Space::World);
            if (b) {
                b->transform().Translate({0.2f, 0, -0.05f}, Space::World);
                if (b->transform().position().z < -0.5f) {
                    w.Destroy(b);  // leaves the swarm tree in the middle of the flight
                    b = nullptr;
                }
            }
            w.Step(w.time().fixedDeltaTime);
        }
        EXPECT_EQ(ContactProbe::Count("Zone.Enter(ShotA)"), 1) << k.shotsCollide;
        EXPECT_EQ(ContactProbe::Count("Zone.Exit(ShotA)"), 1) << k.shotsCollide;
        EXPECT_EQ(ContactProbe::Count("Zone.Enter(ShotB)"), 1) << k.shotsCollide;
        EXPECT_EQ(ContactProbe::Count("Wall.Collision(ShotA)"), 1) << k.shotsCollide;
        EXPECT_EQ(ContactProbe::Count("ShotA.Collision(ShotB)"), k.shotOnShot) << k.shotsCollide;
        // Rays that take the swarm layer see a shot; rays that skip it do not.
        const Vec3 at = a->transform().position();
        RaycastHit hit;
        ASSERT_TRUE(p.Raycast(at + Vec3(0, 2, 0), {0, -1, 0}, hit, 3));
        EXPECT_EQ(hit.gameObject(), a);
        EXPECT_FALSE(p.Raycast(at + Vec3(0, 2, 0), {0, -1, 0}, 3, kAllLayers & ~(1u << swarm)));
        std::vector<Collider*> found;
        EXPECT_EQ(p.OverlapSphere(at, 0.05f, found), 1);
    }
}

}  // namespace
}  // namespace rescate::test
