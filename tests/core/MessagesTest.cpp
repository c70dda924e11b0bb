/*
 * Checks how messages sent by name reach the handlers of behaviours, and which objects name and
 * tag lookups can see. Probe supplies the handlers and records what arrived, while the returned
 * bool tells whether anything answered. The cases cover the walk up through parents, argument
 * conversion, inactive objects and behaviours that come and go between sends.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/Probe.h"

namespace rescate::test {
namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearCapture(); }
    World world;
};

TEST_F(Messages, UpwardsReachesEveryAncestorWithAHandler) {
    GameObject* grand = world.CreateObject("Grand");
    GameObject* parent = world.CreateObject("Parent", grand);
    GameObject* child = world.CreateObject("Child", parent);
    auto* g = grand->AddComponent<Probe>();
    auto* c = child->AddComponent<Probe>();
    // Parent has no behaviour at all, so the walk must neither stop at a level without a handler
    // nor end at the first one that answers.
    EXPECT_TRUE(child->SendMessageUpwards("ApplyDamage", 7));
    EXPECT_EQ(g->hits, 7);
    EXPECT_EQ(c->hits, 7);
    // Plain SendMessage stays on its object.
    EXPECT_FALSE(parent->SendMessage("ApplyDamage", 1));
    EXPECT_EQ(g->hits, 7);
}

TEST_F(Messages, UnansweredIsSilentUnlessAReceiverIsRequired) {
    GameObject* a = world.CreateObject("A");
    a->AddComponent<Probe>();
    EXPECT_FALSE(a->SendMessage("NobodyHandlesThis", 3));
    EXPECT_TRUE(Log::Lines().empty());
    // The third argument asks for a receiver. It does not change the result, which is still false,
    // but makes the silence an error in the log.
    EXPECT_FALSE(a->SendMessage("MakeNoise", 2.0f, true));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(Log::Lines()[0].text, "SendMessage MakeNoise has no receiver!");
    EXPECT_FALSE(a->SendMessageUpwards("PickupObjectNow", 0, true));
    EXPECT_EQ(Log::Lines().size(), 2u);
}

TEST_F(Messages, HandlerWithoutParameterIgnoresTheArgument) {
    GameObject* a = world.CreateObject("A");
    auto* p = a->AddComponent<Probe>();
    EXPECT_TRUE(a->SendMessage("EnemyDead", 42));
    EXPECT_TRUE(a->SendMessage("EnemyDead"));
    EXPECT_EQ(p->noArgCalls, 2);
}

TEST_F(Messages, ArgumentsConvertBetweenNumbersOnly) {
    GameObject* a = world.CreateObject("A");
    auto* p = a->AddComponent<Probe>();
    a->SendMessage("ApplyDamage", 2.9f);  // float into an int handler truncates
    EXPECT_EQ(p->lastInt, 2);
    a->SendMessage("BulletPos", Vec3(1, 2, 3));
    EXPECT_EQ(p->lastVec, Vec3(1, 2, 3));
    a->SendMessage("BulletPos", 5);  // wrong kind: the type's default
    EXPECT_EQ(p->lastVec, Vec3(0));
}

TEST_F(Messages, EveryBehaviourOfTheObjectAnswersInOrderEvenDisabled) {
    GameObject* a = world.CreateObject("A");
    auto* p1 = a->AddComponent<Probe>();
    auto* p2 = a->AddComponent<Probe>();
    // Disabling a behaviour does not stop it from receiving messages; making the whole object
    // inactive, further down, does.
    p2->SetEnabled(false);
    a->SendMessage("ApplyDamage", 4);
    EXPECT_EQ(p1->hits, 4);
    EXPECT_EQ(p2->hits, 4);
    a->SetActive(false);
    EXPECT_FALSE(a->SendMessage("ApplyDamage", 4));
    EXPECT_EQ(p1->hits, 4);
}

// An object told the same thing again must still reach exactly the behaviours it holds now.
TEST_F(Messages, RepeatedMessageFollowsBehavioursAddedAndRemoved) {
    GameObject* a = world.CreateObject("A");
    // Sent before there is any handler, so that a remembered "nobody answers" would show up as a
    // failure once p1 is added.
    EXPECT_FALSE(a->SendMessage("ApplyDamage", 1));
    auto* p1 = a->AddComponent<Probe>();
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_EQ(p1->hits, 2);
    auto* p2 = a->AddComponent<Probe>();
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_EQ(p1->hits, 3);
    EXPECT_EQ(p2->hits, 1);
    // From here p1 is gone and must not be read or called again. p2 stood at 1, and the two sends
    // below bring it to 3.
    world.DestroyImmediate(p1);
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_EQ(p2->hits, 3);
    // Another message between sends, then the first again.
    EXPECT_TRUE(a->SendMessage("EnemyDead"));
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    EXPECT_EQ(p2->hits, 4);
    world.DestroyImmediate(p2);
    EXPECT_FALSE(a->SendMessage("ApplyDamage", 1));
    a->SetActive(false);
    // Even a newly added handler stays silent while its object is inactive.
    a->AddComponent<Probe>();
    EXPECT_FALSE(a->SendMessage("ApplyDamage", 1));
}

TEST_F(Messages, FindSeesActiveObjectsOnlyButChildPathsSeeInactive) {
    GameObject* root = world.CreateObject("Root");
    GameObject* hidden = world.CreateObject("Hidden", root);
    hidden->SetTag("Enemy");
    hidden->SetActive(false);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
    // Transform's Find searches below a known parent and so still reaches an inactive child, which
    // the World's own lookups skip.
    EXPECT_EQ(root->transform().Find("Hidden"), &hidden->transform());
    hidden->SetActive(true);
    EXPECT_EQ(world.Find("Root/Hidden"), hidden);
    EXPECT_EQ(world.FindWithTag("Enemy"), hidden);
}

}  // namespace
}  // namespace rescate::test
