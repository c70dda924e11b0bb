// Pooled templates: an instance destroyed goes back to its template's pool and comes out again
// as a fresh instance, while everything that still points at its last life reads empty.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rescate::test {
namespace {

// A short-lived effect: counts its lives and frames, holds a field the game changes in play.
class PoolFuse : public Behaviour {
    RESCATE_CLASS(PoolFuse, Behaviour)
public:
    float seconds = 2;
    Ref<GameObject> spark;  // a child of the effect
    // These counters are not registered as fields, so reuse does not reset them and they add up
    // over all lives of a clone.
    int awakes = 0, starts = 0, updates = 0;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
};
}  // namespace
}  // namespace rescate::test

#include "platform/core/Reflect.h"
namespace rescate::test {
namespace {
// Only what is listed here is put back to the template's value when a clone is reused.
RESCATE_REFLECT(PoolFuse) { r.field("seconds", &PoolFuse::seconds).field("spark", &PoolFuse::spark); }

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        templ = world.CreateTemplate("Flash");
        GameObject* spark = world.CreateObject("Spark", templ);
        spark->transform().SetLocalPosition(Vec3(0, 1, 0));
        fuse = templ->AddComponent<PoolFuse>();
        fuse->spark = spark;
        // Pooling is switched on after the child and the behaviour are in place, since a returning
        // clone must match the template's shape to be kept.
        ASSERT_TRUE(world.SetPooled(*templ, true));
    }
    // Templates belong to whoever made them (assets, or here the test).
    void TearDown() override { world.DestroyTemplate(templ); }
    World world;
    GameObject* templ = nullptr;
    PoolFuse* fuse = nullptr;
};

TEST_F(ObjectPoolTest, ADestroyedInstanceComesBackAsAFreshOneUnderNewHandles) {
    GameObject* first = world.Instantiate(*templ, Vec3(5, 0, 0), math::Identity);
    auto* f = first->GetComponent<PoolFuse>();
    // Lets Start run in the first life, so the count of 2 expected later can only come from a
    // second Start.
    world.RunFrames(3);
    // What a life changes: fields, pose, children's pose, an enabled behaviour, activity.
    f->seconds = 0.5f;
    f->SetEnabled(false);
    first->transform().SetLocalScale(Vec3(3));
    f->spark->transform().SetLocalPosition(Vec3(9, 9, 9));
    first->SetTag(Name("Respawn"));
    // Handles are taken while the first life lasts. They must stay empty later even though the
    // same memory is in use again.
    const Ref<GameObject> oldObject = first;
    const Ref<PoolFuse> oldFuse = f;
    const Ref<GameObject> oldSpark = f->spark;
    world.Destroy(first);
    // Destroy is carried out during the step, and that is when the clone goes into the pool.
    world.Step(1.0f / 60);
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldFuse);
    EXPECT_FALSE(oldSpark);
    EXPECT_EQ(world.PooledDormant(*templ), 1u);

    GameObject* second = world.Instantiate(*templ, Vec3(0, 0, 7), math::Identity);
    EXPECT_EQ(second, first) << "the dormant clone is reused";
    EXPECT_EQ(world.PooledDormant(*templ), 0u);
    EXPECT_FALSE(oldObject) << "a handle to the last life stays empty in the next";
    auto* g = second->GetComponent<PoolFuse>();
    EXPECT_EQ(g->seconds, 2);
    EXPECT_TRUE(g->enabled());
    EXPECT_EQ(second->name(), "Flash(Clone)");
    EXPECT_EQ(second->tag(), tags::Untagged());
    EXPECT_EQ(second->transform().position(), Vec3(0, 0, 7));
    EXPECT_EQ(second->transform().localScale(), Vec3(1));
    ASSERT_TRUE(g->spark);
    EXPECT_EQ(&g->spark->transform().parent()->gameObject(), second) << "inside references point into the clone";
    // The child's own offset is back at (0, 1, 0), not the (9, 9, 9) set above, and added to the
    // parent's (0, 0, 7) it gives (0, 1, 7).
    EXPECT_EQ(g->spark->transform().position(), Vec3(0, 1, 7));
    // A new life: woken and started again, and run as any object is.
    EXPECT_EQ(g->awakes, 2);
    const int updates = g->updates;
    // A single step runs both the pending Start and one Update.
    world.Step(1.0f / 60);
    EXPECT_EQ(g->starts, 2);
    EXPECT_EQ(g->updates, updates + 1);
}

TEST_F(ObjectPoolTest, DormantClonesAreNeitherFoundNorRun) {
    GameObject* go = world.Instantiate(*templ);
    auto* f = go->GetComponent<PoolFuse>();
    world.Step(1.0f / 60);
    world.DestroyImmediate(go);
    // Reading f after its object was destroyed works only because the clone lies dormant in the
    // pool instead of being freed.
    const int updates = f->updates;
    world.RunFrames(3);
    EXPECT_EQ(f->updates, updates);
    EXPECT_EQ(world.Find("Flash(Clone)"), nullptr);
    std::vector<PoolFuse*> found;
    world.FindObjectsOfType(found);
    EXPECT_TRUE(found.empty());
    // Compares addresses only, so a dormant clone must not appear in the World's list of objects.
    for (GameObject* o : world.objects()) EXPECT_NE(o, go);
}

TEST_F(ObjectPoolTest, AnInstanceThatNoLongerMatchesItsTemplateIsFreed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*change)(World&, GameObject&);
    };
    const Case cases[] = {
        {"a behaviour added", [](World&, GameObject& go) { go.AddComponent<PoolFuse>(); }},
        {"a child added", [](World& w, GameObject& go) { w.CreateObject("Extra", &go); }},
        {"a child taken away", [](World&, GameObject& go) { go.transform().children()[0]->SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        GameObject* go = world.Instantiate(*templ);
        c.change(world, *go);
        world.Destroy(go);
        world.Step(1.0f / 60);
        // A clone kept in a changed shape would hand an extra or missing part to the next user, so
        // none may be dormant. The next case therefore starts from a newly built clone.
        EXPECT_EQ(world.PooledDormant(*templ), 0u) << c.what;
    }
}

TEST_F(ObjectPoolTest, InstancesDestroyedWithTheirParentReturnToo) {
    GameObject* wall = world.CreateObject("Wall");
    GameObject* decal = world.Instantiate(*templ, &wall->transform());
    const Ref<GameObject> ref = decal;
    // Only the parent is destroyed by name; the decal goes with it and must still find its way
    // back to its own template's pool.
    world.Destroy(wall);
    world.Step(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.PooledDormant(*templ), 1u);
    // The clone last hung under Wall, so reuse must also clear the parent.
    EXPECT_EQ(world.Instantiate(*templ)->transform().parent(), nullptr);
}

TEST_F(ObjectPoolTest, OnlyTemplatesArePooled) {
    GameObject* live = world.CreateObject("Live");
    // A live object is refused, and its copies are then destroyed in the ordinary way, with none
    // held back.
    EXPECT_FALSE(world.SetPooled(*live, true));
    GameObject* copy = world.Instantiate(*live);
    world.Destroy(copy);
    world.Step(1.0f / 60);
    EXPECT_EQ(world.PooledDormant(*live), 0u);
}

}  // namespace
}  // namespace rescate::test
