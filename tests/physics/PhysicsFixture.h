#pragma once
// Small scenes for the physics tests: boxes, spheres and bodies made in code, and a probe
// that writes every contact callback into a journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace rescate::test {

// Journals "<object>.<callback>(<other object>)" for every contact callback.
class ContactProbe : public Behaviour {
    RESCATE_CLASS(ContactProbe, Behaviour)
public:
    static std::vector<std::string>& Journal();
    static int Count(const std::string& entry);
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { ContactProbe::Journal().clear(); }

    PhysicsWorld& physics() { return PhysicsWorld::Of(world); }
    GameObject* Box(const std::string& name, const Vec3& pos, const Vec3& size, int layer = 0, bool trigger = false) {
        GameObject* go = world.CreateObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(pos);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return go;
    }
    GameObject* Ball(const std::string& name, const Vec3& pos, float radius, float mass = 1, int layer = 0) {
        GameObject* go = world.CreateObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(pos);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        go->AddComponent<Rigidbody>()->SetMass(mass);
        return go;
    }
    // Fixed steps of 0.02 s each (one frame per step).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(world.time().fixedDeltaTime);
    }

    World world;
};

}  // namespace rescate::test
