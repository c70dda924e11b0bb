/*
 * Checks the player that runs a single clip from a controller without a state machine, both when
 * asked by message and on its own at the start. The recorder counts the clip's end event, and the
 * lens angle shows how far the clip has got. The last test turns to animators and world systems:
 * one created in the middle of a fixed-step pass has to be stepped from then on.
 */
#include <gtest/gtest.h>

#include "animation/AnimTestKit.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/AssetDatabase.h"

namespace rescate::test {
namespace {

TEST(ClipPlayerTest, SecurityCameraPlaysItsDefaultClipOnceWhenAsked) {
    World world;
    GameObject* cam = world.CreateObject("SecCamera");
    Transform& lens = world.CreateObject("Lens", cam)->transform();
    auto* rec = cam->AddComponent<EventRecorder>();
    auto* player = cam->AddComponent<ClipPlayer>();
    player->clips = world.assets().Get<AnimatorController>("animation/TestCharacter.json");
    player->clip = Name("ShutDown");
    // Set before the first frame, so these 30 frames must leave the lens at rest.
    player->playAutomatically = false;
    world.RunFrames(30);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_LT(math::Angle(lens.localRotation(), math::Identity), 0.01f);

    cam->SendMessage("Play");  // reached by name, as a device's message would
    EXPECT_TRUE(player->isPlaying());
    world.RunFrames(30);
    // Half of the final 60 degrees.
    EXPECT_NEAR(math::Angle(lens.localRotation(), math::Identity), 30.0f, 1.0f);
    world.RunFrames(60);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(rec->count("CameraOff"), 1);
    EXPECT_NEAR(math::Angle(lens.localRotation(), math::Identity), 60.0f, 0.1f);  // holds the last pose
    world.RunFrames(60);
    // Holding the last pose must not send the end event again.
    EXPECT_EQ(rec->count("CameraOff"), 1);

    // An unknown clip name is reported by the return value.
    EXPECT_FALSE(player->PlayClip("NoSuchClip"));
}

TEST(ClipPlayerTest, PlaysAutomaticallyByDefault) {
    World world;
    GameObject* cam = world.CreateObject("SecCamera");
    world.CreateObject("Lens", cam);
    auto* rec = cam->AddComponent<EventRecorder>();
    auto* player = cam->AddComponent<ClipPlayer>();
    player->clips = world.assets().Get<AnimatorController>("animation/TestCharacter.json");
    // No clip is named here, so the player falls back to the first one.
    world.RunFrames(70);  // the file's first clip is ShutDown
    EXPECT_EQ(rec->count("CameraOff"), 1);
}

// A system created from inside another system's pass (first Animator made in a fixed step).
class SpawnsInFixedStep : public WorldSystem {
public:
    explicit SpawnsInFixedStep(World& w) : world_(w) {}
    void OnFixedStep(float) override {
        // Later fixed steps find the object already made, so just one is created.
        if (spawned) return;
        GameObject* go = world_.CreateObject("Late");
        go->AddComponent<Animator>()->controller = world_.assets().Get<AnimatorController>("animation/TrapDoor.json");
        spawned = go;
    }
    World& world_;
    GameObject* spawned = nullptr;
};

TEST(ClipPlayerTest, AnimatorCreatedDuringAFixedStepIsSteppedFromThenOn) {
    World world;
    auto& sys = world.AddSystem<SpawnsInFixedStep>(world);
    world.AddSystem<WorldSystem>();  // one more after it, so the pass goes on past the new one
    // Gives the fixed step a chance to run before the trigger is set.
    world.RunFrames(3);
    ASSERT_TRUE(sys.spawned);
    auto* a = sys.spawned->GetComponent<Animator>();
    a->SetTrigger("open");
    world.RunFrames(30);
    EXPECT_TRUE(a->IsInState(0, "Open"));
}

}  // namespace
}  // namespace rescate::test
