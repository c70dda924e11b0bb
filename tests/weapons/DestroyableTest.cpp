// Breakable props: damage, temperature and the health bar, and the blast that chains.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "support/Probe.h"
#include "weapons/Hit.h"
#include "weapons/PrDestroyableActor.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {

// Counts the props that report their end to the object above them.
class DestroyedListener : public Behaviour {
    RESCATE_CLASS(DestroyedListener, Behaviour)
public:
    int destroyed = 0;
    void ActorDestroyed() { ++destroyed; }
};
RESCATE_REFLECT(DestroyedListener) { r.message<&DestroyedListener::ActorDestroyed>("ActorDestroyed"); }

namespace {

class Props : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearCapture(); }

    PrDestroyableActor* Barrel(const char* name, Vec3 at, int health = 40) {
        GameObject* go = world.CreateObject(name);
        go->SetTag(tags::Destroyable);
        go->transform().SetParent(&parent->transform(), false);
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(0.4f);
        PrDestroyableActor* b = go->AddComponent<PrDestroyableActor>();
        b->vitals.maxHealth = health;
        b->vitals.health = health;
        return b;
    }
    Probe* Bystander(const char* name, Name tag, Vec3 at) {
        GameObject* go = world.CreateObject(name);
        go->SetTag(tag);
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(0.3f);
        return go->AddComponent<Probe>();
    }

    World world;
    GameObject* parent = world.CreateObject("Objective");
    DestroyedListener* listener = parent->AddComponent<DestroyedListener>();
};

TEST_F(Props, DamageTemperatureAndBar) {
    struct Case {
        const char* what;
        bool destroyable;
        float temperature;   // set before the steps
        std::vector<int> hits;
        float seconds;       // then this much game time
        int health;          // left at the end
        bool destroyed;
    };
    const Case cases[] = {
        {"60 then 60 breaks it on the second", true, 1, {60, 60}, 0, -20, true},
        {"one 60 leaves 40", true, 1, {60}, 0, 40, false},
        {"not destroyable ignores hits", false, 1, {60, 60}, 0, 100, false},
        {"not destroyable still burns", false, 1.5f, {}, 3.1f, 85, false},
        {"neutral never burns", true, 1, {}, 3.1f, 100, false},
        {"frozen hurts as well", true, 0.5f, {}, 2.1f, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrDestroyableActor* b = Barrel("Target", {0, 0, float(&c - cases) * 10}, 100);
        GameObject* bar = world.CreateObject("Bar");
        bar->transform().SetParent(&b->transform(), false);
        b->HealthBar = bar;
        b->Destroyable = c.destroyable;
        b->vitals.temperature = c.temperature;
        for (int h : c.hits) DeliverHit(b->gameObject(), {h, 0, Vec3(0), std::nullopt, true, false});
        if (c.hits.size() == 1) {
            EXPECT_NEAR(bar->transform().localScale().x, 0.4f, 1e-5f);
        }
        world.RunFrames(int(c.seconds * 60));
        EXPECT_EQ(b->vitals.health, c.health);
        EXPECT_EQ(b->Destroyed, c.destroyed);
    }
}

TEST_F(Props, TemperatureStaysWithinItsRange) {
    PrDestroyableActor* b = Barrel("Target", {0, 0, 0});
    b->gameObject().SendMessage(msg::ApplyTempMod, -5.0f);
    EXPECT_EQ(b->vitals.temperature, 0.0f);
    b->gameObject().SendMessage(msg::ApplyTempMod, 9.0f);
    EXPECT_EQ(b->vitals.temperature, b->vitals.temperatureThreshold);
}

// Five barrels 1.5 m apart with a 2 m blast: each reaches only its neighbours, and the one
// behind it is already gone from physics when the next goes off.
TEST_F(Props, AChainOfFiveExplodesOnceEachAndHurtsEachNeighbourOnce) {
    std::vector<PrDestroyableActor*> row;
    for (int i = 0; i < 5; ++i) row.push_back(Barrel(("Barrel" + std::to_string(i)).c_str(), {i * 1.5f, 0.5f, 0}));
    // Between barrels 1 and 2, inside both blasts; of the player's own team.
    Probe* player = Bystander("Player", tags::Player, {2.25f, 0.5f, 0.9f});
    Probe* crate = Bystander("Crate", tags::Untagged(), {3.0f, 0.5f, 0.9f});
    world.RunFrames(2);
    // A killing hit that lands twice in one frame still breaks it once.
    for (int k = 0; k < 2; ++k) DeliverHit(row[0]->gameObject(), {40, 0, Vec3(0), std::nullopt, true, false});
    EXPECT_EQ(listener->destroyed, 5);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(row[size_t(i)]->vitals.health, 40 - 50) << "barrel " << i;
    EXPECT_EQ(player->hits, 100);
    EXPECT_EQ(crate->hits, 0) << "untagged things are not hurt";
    world.RunFrames(1);
    EXPECT_EQ(world.Find("Objective")->transform().childCount(), 0u);
}

}  // namespace
}  // namespace rescate::test
