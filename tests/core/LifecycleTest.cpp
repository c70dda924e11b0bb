/*
 * Pins down the order in which a world calls its behaviours and the moment at which created,
 * disabled and destroyed objects change state. Each test builds objects in a fresh World, steps
 * it, and compares what Probe wrote to the journal or what Counter counted. Awake and OnEnable
 * come as soon as a behaviour is added to an active object, whereas Start waits for the next step.
 * The journal outlives a single test, so it is cleared in SetUp, and again within a test where
 * earlier entries would blur the comparison.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/Probe.h"

namespace rescate::test {
namespace {

// The journal without fixed steps, whose count per frame depends on the clock.
std::vector<std::string> FrameCalls() {
    std::vector<std::string> out;
    for (auto& e : Journal())
        if (e.find("FixedUpdate") == std::string::npos) out.push_back(e);
    return out;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        Log::ClearCapture();
    }
    World world;
};

TEST_F(Lifecycle, AwakeAtCreationStartBeforeFirstUpdate) {
    GameObject* a = world.CreateObject("A");
    a->AddComponent<Probe>();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    Journal().clear();
    world.Step(1.0f / 60);
    // The whole journal can be compared because 1/60 s is shorter than the 0.02 s fixed step, so
    // no FixedUpdate has come due.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate"}));
}

class Spawner : public Behaviour {
    RESCATE_CLASS(Spawner, Behaviour)
public:
    Ref<GameObject> spawned;
    void Update() override {
        // Makes B once: without this the second step would create another B and add its Awake to
        // the journal.
        if (!spawned.unset()) return;
        GameObject* b = world().CreateObject("B");
        b->AddComponent<Probe>();
        spawned = b;
    }
};
}  // namespace
}  // namespace rescate::test

#include "platform/core/Reflect.h"
namespace rescate::test {
namespace {
RESCATE_REFLECT(Spawner) {}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    world.CreateObject("S")->AddComponent<Spawner>();
    world.Step(1.0f / 60);
    // B was made during Update: no Update or LateUpdate before its Start.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
    Journal().clear();
    world.Step(1.0f / 60);
    // Two steps add up to about 0.033 s, past one fixed step, so FixedUpdate entries are filtered
    // out here.
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"B.Start", "B.Update", "B.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsGetNothingUntilActivated) {
    GameObject* parent = world.CreateObject("P");
    parent->SetActive(false);
    GameObject* child = world.CreateObject("C", parent);
    // The inactive parent holds back even Awake, which otherwise comes at this call.
    child->AddComponent<Probe>();
    world.RunFrames(3);
    EXPECT_TRUE(Journal().empty());
    // False means that no behaviour took the message.
    EXPECT_FALSE(child->SendMessage("ApplyDamage", 5));
    parent->SetActive(true);
    world.Step(1.0f / 60);
    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate"}));
}

TEST_F(Lifecycle, FixedUpdateRunsAtFixedStepWithClamp) {
    GameObject* a = world.CreateObject("A");
    auto* c = a->AddComponent<Counter>();
    // A step of no length runs Start without moving the clock, so the next one begins from zero
    // and 0.1 / 0.02 gives exactly five.
    world.Step(0.0f);  // Start
    world.Step(0.1f);  // five fixed steps of 0.02
    EXPECT_EQ(c->fixedUpdates, 5);
    world.Step(5.0f);  // clamped: at most maxFixedStepsPerFrame
    EXPECT_LE(c->fixedUpdates, 5 + world.time().maxFixedStepsPerFrame);
    world.time().timeScale = 0;
    int before = c->fixedUpdates;
    world.RunFrames(10);
    EXPECT_EQ(c->fixedUpdates, before);
    // Update has no such stop: the three steps above and the ten frames at time scale 0 make 13.
    EXPECT_EQ(c->updates, 13);
}

TEST_F(Lifecycle, DestroyedHandleReadsEmptyAfterFrameAndAtOnceWhenImmediate) {
    GameObject* a = world.CreateObject("A");
    Ref<GameObject> ra = a;
    Ref<Probe> pa = a->AddComponent<Probe>();
    world.Destroy(a);
    // Destroy takes effect at the end of the frame, so until the next step the object still
    // answers and takes messages.
    EXPECT_TRUE(ra);  // still answers this frame
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 1));
    world.Step(1.0f / 60);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(pa);
    EXPECT_EQ(Journal().back(), "A.OnDestroy");

    GameObject* b = world.CreateObject("B");
    Ref<GameObject> rb = b;
    world.DestroyImmediate(b);
    // No step in between: the handle is empty and the name is gone as soon as the call returns.
    EXPECT_FALSE(rb);
    EXPECT_EQ(world.Find("B"), nullptr);
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoFrameCallbacksButStillMessages) {
    GameObject* a = world.CreateObject("A");
    auto* p = a->AddComponent<Probe>();
    p->SetEnabled(false);
    // Drops the entries from adding and disabling, so anything found later came from the frames.
    Journal().clear();
    world.RunFrames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(a->SendMessage("ApplyDamage", 3));
    EXPECT_EQ(p->hits, 3);
}

TEST_F(Lifecycle, RemovingABehaviourAtRunTime) {
    GameObject* a = world.CreateObject("A");
    auto* c = a->AddComponent<Counter>();
    world.RunFrames(2);
    world.Destroy(c);
    world.RunFrames(1);
    EXPECT_EQ(a->GetComponent<Counter>(), nullptr);
    world.RunFrames(2);  // no crash, no dangling list entry
}

// A search by name finds the earliest created active object of that name, through renames,
// deactivation and destruction in any order.
TEST_F(Lifecycle, FindByNameTakesTheEarliestActiveOfThatName) {
    GameObject* a = world.CreateObject("Guard");
    GameObject* b = world.CreateObject("Guard");
    GameObject* c = world.CreateObject("Other");
    world.RunFrames(1);
    EXPECT_EQ(world.Find("Guard"), a);
    // Rank follows creation, not the time of renaming: c stays behind b although it has only now
    // become a Guard.
    c->SetName("Guard");
    a->SetActive(false);
    EXPECT_EQ(world.Find("Guard"), b);
    world.DestroyImmediate(b);
    EXPECT_EQ(world.Find("Guard"), c);
    // Coming back, a regains its first place ahead of c.
    a->SetActive(true);
    EXPECT_EQ(world.Find("Guard"), a);
    a->SetName("Captain");
    EXPECT_EQ(world.Find("Guard"), c);
    EXPECT_EQ(world.Find("Captain"), a);
    EXPECT_EQ(world.Find("Other"), nullptr);
    world.Destroy(c);
    world.RunFrames(1);  // the list closes up after the destroyed
    GameObject* d = world.CreateObject("Guard");
    EXPECT_EQ(world.Find("Guard"), d);
}

}  // namespace
}  // namespace rescate::test
