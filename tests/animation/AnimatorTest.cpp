/*
 * Steps an animator by hand and checks what comes out: events counted by the recorder, current and
 * next states, bone poses and root motion. The fixture supplies a rig with a recorder and an
 * animator but no controller, so a test that uses them picks one through Use or UseTestCharacter
 * first. Tests that loop over settings may build a fresh world per case, which keeps counts and
 * clip times from carrying over. Parameters are set between steps and the state machine acts on
 * them in the next step.
 */
#include <gtest/gtest.h>

#include "animation/AnimTestKit.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"

namespace rescate::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests count warnings in the captured log, so lines left by an earlier test have to
        // go first.
        Log::ClearCapture();
        world.time().maximumDeltaTime = 2;  // long frames are part of what is tested
        hero = MakeRig(world);
        recorder = hero->AddComponent<EventRecorder>();
        animator = hero->AddComponent<Animator>();
    }
    void Use(const char* json) { animator->controller = MakeController(world, json); }
    void UseTestCharacter() {
        animator->controller = world.assets().Get<AnimatorController>("animation/TestCharacter.json");
        ASSERT_TRUE(animator->controller);
    }
    void Run(float seconds, float frame = kFrame) {
        // Rounds because the float quotient may land just under a whole number: 0.5 s at 1/60 s is
        // 30 frames, where plain truncation could give 29.
        int frames = static_cast<int>(std::lround(seconds / frame));
        world.RunFrames(frames, frame);
    }

    World world;
    GameObject* hero = nullptr;
    EventRecorder* recorder = nullptr;
    Animator* animator = nullptr;
};

// One state with an event at 0.5 s in a 1 s clip, looping or not.
const char* OneEvent(bool loop) {
    return loop ? R"({"layers": [{"name": "Base", "states": {"A": {"length": 1, "loop": true,
                      "events": [{"time": 0.5, "call": "Mark"}]}}}]})"
                : R"({"layers": [{"name": "Base", "states": {"A": {"length": 1,
                      "events": [{"time": 0.5, "call": "Mark"}]}}}]})";
}

TEST_F(AnimatorTest, EventFiresOncePerPassWhateverTheFrameLength) {
    // The 2.4 s frame is longer than the maximumDeltaTime of 2 set below. In a loop the event
    // falls at 0.5, 1.5 and then 2.5 s, so two calls are right whether the step covers 2 s or 2.4
    // s.
    struct Case {
        bool loop;
        float frame;
        int frames;
        int expected;
    } cases[] = {
        {false, kFrame, 60, 1},   // stepped at 60 fps over the whole clip
        {false, 0.8f, 1, 1},      // one long frame jumps over the event
        {false, 0.4f, 1, 0},      // not reached yet
        {false, kFrame, 180, 1},  // a one-shot clip holds its end: no more passes
        {true, kFrame, 140, 2},   // 2.33 s of a loop: passes at 0.5 and 1.5
        {true, 2.4f, 1, 2},       // one frame over two passes of a loop: 0.5 and 1.5
        {true, 0.8f, 3, 2},       // 2.4 s in long frames
    };
    for (const Case& c : cases) {
        // A world of its own starts the case with the clip at zero and an empty recorder; the
        // fixture's world is not stepped here.
        World w;
        w.time().maximumDeltaTime = 2;
        GameObject* go = w.CreateObject("A");
        auto* rec = go->AddComponent<EventRecorder>();
        auto* a = go->AddComponent<Animator>();
        a->controller = MakeController(w, OneEvent(c.loop));
        w.RunFrames(c.frames, c.frame);
        EXPECT_EQ(rec->count("Mark"), c.expected) << "loop " << c.loop << ", " << c.frames << " frames of " << c.frame;
    }
}

TEST_F(AnimatorTest, EventsFireInTheFrameTheStateIsLeft) {
    // The roll ends at 0.8 s by exit time; EndRoll sits at 0.75 s. One 0.9 s frame both fires
    // it and leaves the state; a blend out (Run) keeps firing the source's events.
    UseTestCharacter();
    animator->SetTrigger("Roll");
    // The trigger is acted on in this step, and Roll is current at its end without a blend to wait
    // for.
    world.Step(kFrame);
    ASSERT_TRUE(animator->IsInState(0, "Roll"));
    EXPECT_EQ(recorder->count("CantRotate"), 0);  // 0.05 s not reached in the first frame yet
    // This single step passes the events at 0.05 s and 0.75 s as well as the exit at 0.8 s, so
    // events have to be gathered up to the exit even though the state is no longer current when
    // the step ends.
    world.Step(0.9f);
    EXPECT_EQ(recorder->count("CantRotate"), 1);
    EXPECT_EQ(recorder->count("EndRoll"), 1);
    EXPECT_TRUE(animator->IsInState(0, "Grounded"));
    // Two more seconds in Grounded show that the event is not sent a second time after the exit.
    Run(2);
    EXPECT_EQ(recorder->count("EndRoll"), 1);
}

TEST_F(AnimatorTest, EventAtTheEndOfAClipFiresOnceAsTheStateExits) {
    // An event exactly at the exit time, whatever the frame rate.
    const char* json = R"({"parameters": {"Go": "trigger"}, "layers": [{"name": "Base", "default": "Idle", "states": {
        "Idle": {"transitions": [{"to": "Act", "when": "Go"}]},
        "Act": {"length": 0.7, "events": [{"time": 0.7, "call": "EndRoll"}],
                "transitions": [{"to": "Idle", "exitTime": 1}]}}}]})";
    // The frame lengths reach 0.7 s in different ways: 0.35 takes two steps, 0.07 takes ten with
    // float rounding on the way, and 0.9 jumps past it. An event compared too strictly with the
    // exit time would be lost or doubled for some of them.
    for (float frame : {1.0f / 60, 1.0f / 30, 0.07f, 1.0f / 144, 0.35f, 0.9f}) {
        World w;
        w.time().maximumDeltaTime = 2;
        GameObject* go = w.CreateObject("A");
        auto* rec = go->AddComponent<EventRecorder>();
        auto* a = go->AddComponent<Animator>();
        a->controller = MakeController(w, json);
        for (int round = 0; round < 3; ++round) {
            a->SetTrigger("Go");
            // Covers at least one second per round, longer than the 0.7 s clip, so Act is over
            // before the next trigger. With 0.35 s frames this is three steps, 1.05 s in all.
            for (float t = 0; t < 1.0f; t += frame) w.Step(frame);
        }
        // One call for each of the three rounds; a lost event gives fewer and a repeated one more.
        EXPECT_EQ(rec->count("EndRoll"), 3) << "frame " << frame;
        EXPECT_TRUE(a->IsInState(0, "Idle"));
    }
}

TEST_F(AnimatorTest, EventAtStateStartFiresOnEntry) {
    UseTestCharacter();
    world.Step(kFrame);
    // Dead stays true for the rest of the test, so the condition of the any-state transition keeps
    // holding while Dead is already current.
    animator->SetBool("Dead", true);
    Run(0.5f);
    EXPECT_EQ(recorder->count("CanJump"), 1);
    // The recorder starts lastInt at -1, so 0 can only have come from the event's argument.
    EXPECT_EQ(recorder->lastInt, 0);
    Run(2);
    EXPECT_EQ(recorder->count("CanJump"), 1) << "the any-state transition must not restart Dead";
}

TEST_F(AnimatorTest, TriggerMovesTheMachineOnceAndIsConsumed) {
    UseTestCharacter();
    world.Step(kFrame);
    animator->SetTrigger("Roll");
    // Setting the trigger just stores it; the transition that uses it clears it during the next
    // step.
    EXPECT_TRUE(animator->GetTrigger("Roll"));
    world.Step(kFrame);
    EXPECT_TRUE(animator->IsInState(0, "Roll"));
    EXPECT_FALSE(animator->GetTrigger("Roll"));
    Run(1.5f);
    EXPECT_TRUE(animator->IsInState(0, "Grounded"));
    EXPECT_EQ(recorder->count("EndRoll"), 1);

    // A trigger no transition of the current state uses waits; ResetTrigger clears it.
    animator->SetBool("Dead", true);
    // Lets the machine settle in Dead, where no transition answers to Roll, before the trigger is
    // set.
    Run(0.5f);
    animator->SetTrigger("Roll");
    Run(0.5f);
    EXPECT_TRUE(animator->GetTrigger("Roll"));
    animator->ResetTrigger("Roll");
    EXPECT_FALSE(animator->GetTrigger("Roll"));
}

TEST_F(AnimatorTest, DampedFloatConvergesAndFollowsANewTargetSmoothly) {
    UseTestCharacter();
    const float damp = 0.25f;
    float prev = animator->GetFloat("Speed");
    float prevStep = 0;
    for (int i = 0; i < 60; ++i) {  // one second toward 1
        // The time step is passed in, so the damping advances with each SetFloat call and the
        // world need not be stepped. Sixty calls make one second, four times the damping time.
        animator->SetFloat("Speed", 1, damp, kFrame);
        float v = animator->GetFloat("Speed");
        EXPECT_GE(v, prev) << "rises monotonically, frame " << i;
        EXPECT_LE(v, 1.0f) << "never overshoots";
        prevStep = v - prev;
        prev = v;
    }
    EXPECT_NEAR(prev, 1.0f, 0.02f);
    // Half-way to a new target the change per frame shrinks smoothly, with no jump.
    for (int i = 0; i < 15; ++i) animator->SetFloat("Speed", 2, damp, kFrame);
    // Fifteen calls are 0.25 s, one damping time, on the way from about 1 to 2. The wide bounds
    // ask for a value clearly between the two and do not pin down the damping curve.
    float mid = animator->GetFloat("Speed");
    EXPECT_GT(mid, 1.2f);
    EXPECT_LT(mid, 1.9f);
    prev = mid;
    prevStep = 0;
    // One more call toward 2 measures the change per frame just before the target is reversed.
    animator->SetFloat("Speed", 2, damp, kFrame);
    prevStep = animator->GetFloat("Speed") - prev;
    prev = animator->GetFloat("Speed");
    // Target changes back down: the value keeps its momentum for a moment instead of jumping.
    animator->SetFloat("Speed", 0, damp, kFrame);
    float v = animator->GetFloat("Speed");
    // Compares sizes without signs, since the value may still rise a little or already fall. A
    // jump to the new target would be a change of more than 1 and fail.
    EXPECT_LT(std::fabs(v - prev), std::fabs(prevStep) + 0.05f);
    for (int i = 0; i < 120; ++i) animator->SetFloat("Speed", 0, damp, kFrame);
    EXPECT_NEAR(animator->GetFloat("Speed"), 0.0f, 0.01f);
    // Without a damping time the value is set at once.
    animator->SetFloat("Speed", 0.7f, 0, kFrame);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.7f);
}

TEST_F(AnimatorTest, CurrentStateDuringATransitionIsTheSourceUntilTheBlendEnds) {
    UseTestCharacter();
    world.Step(kFrame);
    animator->SetFloat("Speed", 1);
    // This step starts the blend into Run but is far too short to finish its 0.25 s, so source and
    // target can both be looked at.
    world.Step(kFrame);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->IsInState(0, "Grounded"));
    EXPECT_FALSE(animator->IsInState(0, "Run"));
    EXPECT_EQ(animator->NextState(0), Name("Run"));
    Run(0.3f);  // the blend lasts 0.25 s
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->IsInState(0, "Run"));
    // An empty name means that no transition is running.
    EXPECT_TRUE(animator->NextState(0).empty());
}

TEST_F(AnimatorTest, BonesBlendAcrossATransition) {
    UseTestCharacter();
    world.Step(kFrame);
    Transform& hips = *animator->GetBoneTransform("Hips");
    EXPECT_NEAR(hips.localPosition().y, 1.0f, 1e-5f);
    animator->SetFloat("Speed", 1);
    world.Step(kFrame);
    // Together with the step before, this makes 0.125 s. Half of the way from 1.0 to 0.9 is 0.95,
    // and the tolerance of 0.01 is a tenth of the blend, about one and a half frames, so it does
    // not matter exactly where in the first frame the blend began.
    world.Step(0.125f - kFrame);  // half of the 0.25 s blend from 1.0 to 0.9
    EXPECT_NEAR(hips.localPosition().y, 0.95f, 0.01f);
    Run(0.3f);
    EXPECT_NEAR(hips.localPosition().y, 0.9f, 1e-5f);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectOrReachesTheMoveCallback) {
    // Run moves 3 m/s forward in the object's frame; the hero faces +x here.
    struct Case {
        bool apply;
        bool taker;
        float expectedX;
    } cases[] = {{true, false, 3.0f}, {false, false, 0.0f}, {true, true, 0.0f}};
    for (const Case& c : cases) {
        World w;
        GameObject* go = MakeRig(w);
        // Turned by 90 degrees so that motion along the object's own forward axis shows up in
        // world x. Motion applied without the object's rotation would land in z, which is checked
        // to stay 0.
        go->transform().SetRotation(math::Euler(0, 90, 0));
        auto* a = go->AddComponent<Animator>();
        MoveTaker* taker = c.taker ? go->AddComponent<MoveTaker>() : nullptr;
        a->controller = w.assets().Get<AnimatorController>("animation/TestCharacter.json");
        a->applyRootMotion = c.apply;
        a->Play("Run");
        // Play enters Run directly, and Speed is set as well so that the state's own transitions
        // do not lead back out of it.
        a->SetFloat("Speed", 1);
        w.RunFrames(60, kFrame);
        EXPECT_NEAR(go->transform().position().x, c.expectedX, 0.01f) << "apply " << c.apply << " taker " << c.taker;
        EXPECT_NEAR(go->transform().position().z, 0.0f, 0.01f);
        // The velocity is reported in all three cases, also when the object itself is not moved.
        EXPECT_NEAR(a->velocity().x, 3.0f, 0.01f);
        if (taker) {
            // One callback per frame. The taker adds up the 3 m while the object stays put,
            // because the callback replaces the animator's own move.
            EXPECT_EQ(taker->moves, 60);
            EXPECT_NEAR(taker->total.x, 3.0f, 0.01f);
        }
    }
}

TEST_F(AnimatorTest, RootTurnRotatesAboutUp) {
    Use(R"({"layers": [{"name": "Base", "states": {"Spin": {"loop": true, "rootMotion": {"turn": 90}}}}]})");
    Run(1);
    // 90 degrees per second for one second; a single frame's share is 90 / 60 = 1.5 degrees.
    EXPECT_NEAR(hero->transform().eulerAngles().y, 90.0f, 0.5f);
    EXPECT_NEAR(math::Angle(animator->deltaRotation(), math::Identity), 1.5f, 0.01f);  // one frame's share
}

TEST_F(AnimatorTest, PlaybackSpeedScalesTimeEventsAndRootMotion) {
    UseTestCharacter();
    animator->Play("Run");
    animator->SetFloat("Speed", 1);
    animator->SetFloat("AnimSpeed", 2);  // the Run state's speed parameter
    animator->speed = 0.5f;              // and the animator's own factor: net 1
    Run(0.6f);
    EXPECT_EQ(recorder->count("FootStep"), 2);
    // 3 m/s for 0.6 s at net speed 1 gives 1.8 m. Were one factor ignored, the result would be 3.6
    // m or 0.9 m.
    EXPECT_NEAR(hero->transform().position().z, 1.8f, 0.01f);
    // At speed 0 neither events nor root motion advance, so both checks repeat their earlier
    // values.
    animator->speed = 0;
    Run(1);
    EXPECT_EQ(recorder->count("FootStep"), 2);
    EXPECT_NEAR(hero->transform().position().z, 1.8f, 0.01f);
}

TEST_F(AnimatorTest, ZeroWeightLayerDoesNotShowButItsEventsFire) {
    UseTestCharacter();
    Transform& arm = *animator->GetBoneTransform("RightArm");
    const Quat rest = arm.localRotation();
    animator->SetBool("Aiming", true);  // the Arms layer waves its right arm
    // Long enough for the arm to reach its final pose and for the event to fire while the layer
    // still has weight 0.
    Run(1.1f);
    EXPECT_LT(math::Angle(arm.localRotation(), rest), 0.01f);
    EXPECT_EQ(recorder->count("ArmEvent"), 1);
    struct Case {
        float weight;
        float degrees;
    } cases[] = {{1.0f, 90.0f}, {0.5f, 45.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        // The setter takes the layer's name and the getter its index. The new weight shows in the
        // pose after the next step.
        animator->SetLayerWeight("Arms", c.weight);
        EXPECT_FLOAT_EQ(animator->GetLayerWeight(animator->GetLayerIndex("Arms")), c.weight);
        world.Step(kFrame);
        // The arm is turned by 90 degrees times the weight. The last case returns to the rest
        // pose, so layers have to blend from a fresh base each step and not pile up on the
        // previous result.
        EXPECT_NEAR(math::Angle(arm.localRotation(), rest), c.degrees, 0.1f) << "weight " << c.weight;
    }
    // The legs belong to the base layer whatever the arms do.
    EXPECT_NEAR(animator->GetBoneTransform("Hips")->localPosition().y, 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, EventArgumentsReachTheHandler) {
    Use(R"({"layers": [{"name": "Base", "states": {"A": {"length": 1, "events": [
        {"time": 0.1, "call": "FootStep", "string": "Rifle"},
        {"time": 0.2, "call": "CanJump", "int": 1},
        {"time": 0.3, "call": "Hit", "float": 2.5},
        {"time": 0.4, "call": "Grab", "object": "LeftHand"},
        {"time": 0.5, "call": "Unanswered"}]}}}]})");
    // Passes all five events in one run of the clip, each filling a different recorder field.
    Run(0.6f);
    EXPECT_EQ(recorder->lastText, "Rifle");
    EXPECT_EQ(recorder->lastInt, 1);
    EXPECT_FLOAT_EQ(recorder->lastFloat, 2.5f);
    ASSERT_TRUE(recorder->lastObject);
    // The JSON names the object by text; the handler receives the rig's own LeftHand object.
    EXPECT_EQ(recorder->lastObject->name(), "LeftHand");
    EXPECT_EQ(Log::CountContaining("no receiver for the event 'Unanswered'"), 1u);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsStill) {
    UseTestCharacter();
    animator->Play("Run");
    animator->SetFloat("Speed", 1);
    animator->SetEnabled(false);
    Run(1);
    EXPECT_EQ(recorder->count("FootStep"), 0);
    EXPECT_NEAR(hero->transform().position().z, 0.0f, 1e-5f);
    animator->SetEnabled(true);
    Run(0.2f);
    // The disabled second is not made up for: catching up would play 1.2 s and give more than one
    // step sound.
    EXPECT_EQ(recorder->count("FootStep"), 1);
}

TEST_F(AnimatorTest, UnknownParameterWarnsOnceAndReadsZero) {
    UseTestCharacter();
    animator->SetFloat("Nope", 1);
    animator->SetFloat("Nope", 2);
    // Two writes and a read of the unknown name still leave one warning, counted below.
    EXPECT_EQ(animator->GetFloat("Nope"), 0.0f);
    animator->SetFloat("Aiming", 1);  // a bool
    // A write of the wrong type is dropped, not converted, so the bool keeps its false.
    EXPECT_FALSE(animator->GetBool("Aiming"));
    EXPECT_EQ(Log::CountContaining("no parameter 'Nope'"), 1u);
    EXPECT_EQ(Log::CountContaining("parameter 'Aiming' is a bool, not a float"), 1u);
}

TEST_F(AnimatorTest, TrapDoorOpensAndClosesOnItsTriggers) {
    GameObject* trap = world.CreateObject("Trap");
    // The animator moves this child by its name, as it does the rig's bones, so it must be called
    // Lid as in the controller.
    Transform& lid = world.CreateObject("Lid", trap)->transform();
    auto* a = trap->AddComponent<Animator>();
    a->controller = world.assets().Get<AnimatorController>("animation/TrapDoor.json");
    world.Step(kFrame);
    EXPECT_TRUE(a->IsInState(0, "Closed"));
    a->SetTrigger("open");
    Run(0.5f);
    EXPECT_TRUE(a->IsInState(0, "Open"));
    // Half a second is enough both to change state and to swing the lid the full 90 degrees.
    EXPECT_NEAR(math::Angle(lid.localRotation(), math::Identity), 90.0f, 0.1f);
    a->SetTrigger("close");
    Run(0.5f);
    EXPECT_TRUE(a->IsInState(0, "Closed"));
    EXPECT_NEAR(math::Angle(lid.localRotation(), math::Identity), 0.0f, 0.1f);
}

}  // namespace
}  // namespace rescate::test
