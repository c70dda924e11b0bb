/*
 * Drives PrTopDownCharController with its physical surroundings and animator replaced by a
 * FakeCharacterWorld. A test sets ground, ceiling, sticks or pointer on the fake, stamina and
 * aiming on a TestInventory, and input through a script or a message to the hero. It then advances
 * the World and reads back the hero's transform, the controller's flags, and the velocity, forces
 * and animator values the fake recorded. Table-driven tests call SetUp() again for each case,
 * which replaces the World and the objects in it.
 */
#include <gtest/gtest.h>

#include "cameras/PrTopDownCamera.h"
#include "character/FakeCharacterWorld.h"
#include "character/PrTopDownCharController.h"
#include "cameras/PrEnvironmentZone.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TestInventory.h"

namespace rescate::test {
namespace {

using Action = PrTopDownCharController::EAction;

// Members are public because the case lambdas in RollButtonRefusals reach them through a
// CharController reference, which protected access would not allow from the derived test class.
class CharController : public ::testing::Test {
public:
    // A fresh world per case, so held input never leaks from one case into the next.
    void SetUp() override {
        Log::ClearCapture();
        script = ScriptedInput{};
        // Assigning a new World destroys the previous one, so pointers kept from an earlier case
        // dangle. The fixture's own are all set again below.
        ownedWorld = std::make_unique<World>();
        world = ownedWorld.get();
        hero = world->CreateObject("Hero");
        inv = hero->AddComponent<TestInventory>();
        ctrl = hero->AddComponent<PrTopDownCharController>();
        auto owned = std::make_unique<FakeCharacterWorld>();
        // Taken before the move, since the unique_ptr is empty afterwards. The controller then
        // owns the fake, and this pointer is good only as long as that ownership lasts.
        fake = owned.get();
        ctrl->UseCharacterWorld(std::move(owned));
        ctrl->useRootMotion = false;
        Input::Of(*world).SetScript(&script);
    }
    // Values from the next frame on, held until changed.
    void Hold(std::vector<std::pair<Name, float>> axes, std::vector<std::pair<Name, bool>> buttons = {}) {
        // Entries add up over a test and take effect by frame number. frameCount names the frame
        // about to run, so call this before the Steps() that should see the input.
        script.Add({world->time().frameCount, std::move(axes), std::move(buttons), {}, {}});
        Input::Of(*world).SetScript(&script);
    }
    void Frames(int n) { world->RunFrames(n); }
    // Fifty steps make one second, which lets the tests read a distance over Steps(50) directly as
    // metres per second.
    void Steps(int n) { world->RunFrames(n, 0.02f); }  // one fixed step per frame

    std::unique_ptr<World> ownedWorld;
    World* world = nullptr;
    ScriptedInput script;
    GameObject* hero = nullptr;
    TestInventory* inv = nullptr;
    PrTopDownCharController* ctrl = nullptr;
    FakeCharacterWorld* fake = nullptr;
};

}  // namespace

TEST_F(CharController, KeyboardAxesWalkAtFullSpeedSticksInProportion) {
    // Without a joystick, half an axis still gives the full 1 m/s. A joystick or an on-screen
    // stick at 0.5 gives 0.5 m/s, and the on-screen stick does so even with JoystickEnabled off.
    struct Case {
        bool joystick;
        bool onScreenStick;
        float v;
        float metresPerSecond;
    } cases[] = {{false, false, 0.5f, 1},   {false, false, 1, 1},      {true, false, 0.5f, 0.5f},
                 {true, false, 1, 1},       {false, true, 0.5f, 0.5f}, {false, false, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        ctrl->JoystickEnabled = c.joystick;
        if (c.onScreenStick) {
            // The controller's field takes a Behaviour, and the fake looks up stick readings by
            // that pointer, so a TestInventory serves as the key.
            auto* stick = world->CreateObject("Stick")->AddComponent<TestInventory>();
            ctrl->variableJoystick = static_cast<Behaviour*>(stick);
            fake->sticks[stick] = {0, c.v};
        } else {
            Hold({{Name("Vertical"), c.v}, {Name("Horizontal"), 0}});
        }
        // One step runs before measuring, so start-up is not counted in the distance.
        Steps(1);
        const float z0 = hero->transform().position().z;
        Steps(50);
        EXPECT_NEAR(hero->transform().position().z - z0, c.metresPerSecond, 1e-3f)
            << "joystick " << c.joystick << " stick " << c.onScreenStick << " v " << c.v;
        EXPECT_NEAR(fake->floats["Speed"], c.metresPerSecond, 0.05f);
    }
}

TEST_F(CharController, MovementIsRelativeToTheCameraRig) {
    GameObject* rig = world->CreateObject("Rig");
    rig->AddComponent<PrTopDownCamera>();
    GameObject* cam = world->CreateObject("Camera", rig);
    // A yaw of 90 degrees turns the rig's forward from +z to +x, so a controller that ignored the
    // rig would walk along z and fail.
    rig->transform().SetRotation(math::Euler(0, 90, 0));
    ctrl->CamScript = rig->GetComponent<PrTopDownCamera>();
    fake->camera = cam;
    ctrl->JoystickEnabled = false;
    Hold({{Name("Vertical"), 1}});
    Steps(200);
    // "Up" on the stick runs along the rig's forward, +x, and the character turns that way.
    const Vec3 p = hero->transform().position();
    EXPECT_GT(p.x, 2.0f);
    EXPECT_NEAR(math::DeltaAngle(math::EulerAngles(hero->transform().rotation()).y, 90), 0, 1.0f);
}

TEST_F(CharController, RollButtonJumpsWithACoolDown) {
    ctrl->JoystickEnabled = false;
    Steps(10);  // on the ground, and 0.2 s after the start of the clock
    // The button stays held for the rest of the test, so the second jump needs no new press, only
    // the end of the cool-down.
    Hold({}, {{Name("Roll"), true}});
    Steps(1);
    ASSERT_TRUE(ctrl->Rolling);
    // The button path fires "Jump", while the "rodar" message tested further down fires "Roll".
    EXPECT_EQ(fake->triggers, std::vector<std::string>{"Jump"});
    EXPECT_FLOAT_EQ(fake->vel.y, 12);  // "Grounded" allows the jump
    EXPECT_EQ(inv->weaponStops, 1);
    EXPECT_FALSE(ctrl->m_Jump);
    // Ended at once by the clip: the next try comes before 0.2 s have passed.
    ctrl->EndRoll();
    // Five steps are 0.1 s, still inside the 0.2 s cool-down. Six more make 0.22 s, and the held
    // button jumps again.
    Steps(5);
    EXPECT_FALSE(ctrl->Rolling);
    EXPECT_EQ(fake->triggers.size(), 1u);
    Steps(6);
    EXPECT_TRUE(ctrl->Rolling);
    EXPECT_EQ(fake->triggers.size(), 2u);
}

TEST_F(CharController, RollButtonRefusals) {
    struct Case {
        const char* what;
        std::function<void(CharController&)> arrange;
    } cases[] = {
        {"crouching", [](CharController& t) { t.Hold({}, {{Name("Crouch"), true}}); }},
        {"using a device", [](CharController& t) { t.inv->UsingObject = true; }},
        {"airborne", [](CharController& t) { t.fake->ground = false; }},
        {"landing", [](CharController& t) { t.fake->state = Name("JumpEnd"); }},
        {"jumps blocked", [](CharController& t) { t.ctrl->CanJump(0); }},
        {"roll mode", [](CharController& t) { t.ctrl->evadeAction = Action::Roll; }},
    };
    for (auto& c : cases) {
        SetUp();
        Hold({}, {{Name("Roll"), true}});
        // Runs after SetUp and before the first step, so the refusing condition is in force from
        // the start.
        c.arrange(*this);
        // 0.3 s is longer than the cool-down, so a refusal can't be blamed on the wait at the
        // start of the clock.
        Steps(15);
        EXPECT_FALSE(ctrl->Rolling) << c.what;
        EXPECT_TRUE(fake->triggers.empty()) << c.what;
    }
}

TEST_F(CharController, TouchRollNeedsMoreStaminaThanItCosts) {
    // A roll costs 0.5 and needs strictly more than that: exactly 0.5 is refused and left
    // untouched, while 0.6 rolls and leaves 0.1. A refusal for another reason takes no stamina
    // either.
    struct Case {
        float stamina;
        bool rolling, usingObject;
        bool rolls;
        float staminaAfter;
    } cases[] = {{0.5f, false, false, false, 0.5f},
                 {0.6f, false, false, true, 0.1f},
                 {1, true, false, false, 1},
                 {1, false, true, false, 1}};
    for (const Case& c : cases) {
        SetUp();
        fake->ground = false;  // no ground contact needed
        inv->ActualStamina = c.stamina;
        inv->UsingObject = c.usingObject;
        Steps(1);
        // Set after the step, so the controller has no chance to change it before the message
        // arrives.
        ctrl->Rolling = c.rolling;
        // The checks follow without a step in between, so the handler has to act at once.
        hero->SendMessage(Name("rodar"));
        EXPECT_EQ(!fake->triggers.empty(), c.rolls) << c.stamina;
        EXPECT_NEAR(inv->ActualStamina, c.staminaAfter, 1e-6f);
        if (c.rolls) {
            EXPECT_TRUE(ctrl->Rolling);
            EXPECT_EQ(fake->triggers.back(), "Roll");
        }
    }
}

TEST_F(CharController, SprintNeedsStaminaAndMovement) {
    // Sprinting wins over alwaysAim: with stamina and movement the character sprints and does not
    // aim. Take away either one and alwaysAim makes it aim instead.
    struct Case {
        float stamina, v;
        bool alwaysAim;
        bool sprinting, aiming;
    } cases[] = {{1, 1, false, true, false}, {0, 1, false, false, false}, {0, 1, true, false, true},
                 {1, 1, true, true, false},  {1, 0, true, false, true}};
    for (const Case& c : cases) {
        SetUp();
        inv->ActualStamina = c.stamina;
        inv->alwaysAim = c.alwaysAim;
        Hold({{Name("Vertical"), c.v}});
        hero->SendMessage(Name("EmpezarSprint"));
        Steps(2);
        EXPECT_EQ(ctrl->Sprinting, c.sprinting) << c.stamina << " " << c.alwaysAim;
        EXPECT_EQ(inv->UsingStamina, c.sprinting);
        EXPECT_EQ(inv->Aiming, c.aiming);
        hero->SendMessage(Name("PararSprint"));
        Steps(1);
        EXPECT_FALSE(ctrl->Sprinting);
    }
}

TEST_F(CharController, GameOverFreezesTheCharacterAndDampsTheAnimation) {
    inv->ActualStamina = 1;
    Hold({{Name("Vertical"), 1}});
    hero->SendMessage(Name("EmpezarSprint"));
    Steps(20);
    ASSERT_TRUE(ctrl->Sprinting);
    // The message carries a reason, and "Pause" must leave movement alone; the freeze comes with
    // "GameOver" below.
    hero->SendMessage(Name("StopMoving"), Arg("Pause"));
    EXPECT_TRUE(ctrl->m_CanMove);
    hero->SendMessage(Name("StopMoving"), Arg("GameOver"));
    EXPECT_FALSE(ctrl->m_CanMove);
    EXPECT_FALSE(ctrl->b_CanRotate);
    EXPECT_TRUE(inv->isDead);
    EXPECT_EQ(fake->triggers.back(), "GameOver");
    const Vec3 p = hero->transform().position();
    const Quat r = hero->transform().rotation();
    // The input changes direction after the freeze, so either a step or a turn toward it would
    // show up in the exact comparisons below.
    Hold({{Name("Horizontal"), 1}, {Name("Vertical"), 0}});
    // Two seconds give the damped animator values time to come within 0.01 of their goals. Y goes
    // to 0, but Speed stays at 2, where walking gives 1.
    Steps(100);
    EXPECT_EQ(hero->transform().position(), p);
    EXPECT_EQ(hero->transform().rotation(), r);
    EXPECT_NEAR(fake->floats["Y"], 0, 0.01f);
    EXPECT_NEAR(fake->floats["Speed"], 2, 0.01f);  // still sprinting when it stopped
}

TEST_F(CharController, LowCeilingKeepsTheCapsuleCrouched) {
    Hold({}, {{Name("Crouch"), true}});
    Steps(1);
    EXPECT_TRUE(ctrl->m_Crouching);
    // Crouching shrinks the capsule from 1.8 to two thirds, 1.2. The centre stays at half the
    // height, 0.6 and later 0.9, which keeps the capsule's foot at the same level.
    EXPECT_NEAR(fake->height, 1.2f, 1e-5f);
    EXPECT_NEAR(fake->center.y, 0.6f, 1e-5f);
    EXPECT_TRUE(fake->bools["Crouch"]);
    // The ceiling is in place before the button is released, so standing up is blocked from the
    // first step of the release.
    fake->ceiling = true;
    Hold({}, {{Name("Crouch"), false}});
    Steps(3);
    EXPECT_TRUE(ctrl->m_Crouching);
    EXPECT_NEAR(fake->height, 1.2f, 1e-5f);
    fake->ceiling = false;
    // No new input is given: the controller must keep trying, and stand up in the first step with
    // free space.
    Steps(1);
    EXPECT_FALSE(ctrl->m_Crouching);
    EXPECT_NEAR(fake->height, 1.8f, 1e-5f);
    EXPECT_NEAR(fake->center.y, 0.9f, 1e-5f);
}

TEST_F(CharController, FireStickAimsFromTheCharacter) {
    auto* stick = world->CreateObject("FireStick")->AddComponent<TestInventory>();
    ctrl->variableJoystickFire = static_cast<Behaviour*>(stick);
    inv->Aiming = true;
    Steps(1);
    // The test never assigns this object, so the controller must have made it during the step
    // above.
    GameObject* target = ctrl->JoystickTarget.get();
    ASSERT_NE(target, nullptr);
    // A sibling of the hero rather than a child, so it does not swing round with the body that is
    // turning toward it.
    EXPECT_EQ(target->transform().parent(), hero->transform().parent());
    // Released: two metres straight ahead.
    EXPECT_NEAR(math::Distance(target->transform().position(), Vec3(0, 0, 2)), 0, 1e-4f);
    fake->sticks[stick] = {1, 0};
    Steps(1);
    // Full deflection to the right puts the target 50 m along +x from the character, and the body
    // then turns to a yaw of 90.
    EXPECT_NEAR(math::Distance(target->transform().position(), Vec3(50, 0, 0)), 0, 1e-3f);
    Steps(100);
    EXPECT_NEAR(math::DeltaAngle(math::EulerAngles(hero->transform().rotation()).y, 90), 0, 1.0f);
}

TEST_F(CharController, AirborneFallsFasterAndLooksForGroundOnlyWhenFalling) {
    fake->ground = false;
    fake->vel = {0, 3, 0};
    Steps(1);
    ASSERT_EQ(fake->forces.size(), 1u);
    EXPECT_NEAR(fake->forces[0].y, -9.81f, 1e-4f);
    // The ground probe is short while the body rises and grows to 0.25 once it falls. A long probe
    // on the way up could find the ground it has just left.
    EXPECT_FLOAT_EQ(ctrl->m_GroundCheckDistance, 0.01f);
    fake->vel = {0, -1, 0};
    Steps(1);
    EXPECT_FLOAT_EQ(ctrl->m_GroundCheckDistance, 0.25f);
    EXPECT_FALSE(fake->bools["OnGround"]);
}

TEST_F(CharController, RootMotionDrivesTheBodyOnTheGround) {
    fake->rootDelta = {0.1f, 0.5f, 0.2f};
    fake->vel = {0, -2, 0};
    Steps(1);
    // Called by hand with the step's 0.02 s in effect. The animation's displacement becomes a
    // velocity, 0.1 / 0.02 = 5 in x and 0.2 / 0.02 = 10 in z. Its 0.5 in y is dropped and the body
    // keeps falling at -2.
    ctrl->OnAnimatorMove();
    EXPECT_NEAR(fake->vel.x, 0.1f / 0.02f, 1e-3f);
    EXPECT_NEAR(fake->vel.z, 0.2f / 0.02f, 1e-3f);
    EXPECT_FLOAT_EQ(fake->vel.y, -2);
}

TEST_F(CharController, EnvironmentZoneSetsTheCameraHeight) {
    GameObject* rig = world->CreateObject("Rig");
    ctrl->CamScript = rig->AddComponent<PrTopDownCamera>();
    GameObject* zone = world->CreateObject("Zone");
    zone->AddComponent<PrEnvironmentZone>()->CameraHeight = 18;
    // The zone component alone is not enough: without the tag its height of 18 is ignored.
    ctrl->EnteredZone(*zone);
    EXPECT_FLOAT_EQ(ctrl->CamScript->TargetHeight, 0);  // untagged
    zone->SetTag(Name("EnvZone"));
    ctrl->EnteredZone(*zone);
    EXPECT_FLOAT_EQ(ctrl->CamScript->TargetHeight, 18);
}

TEST_F(CharController, PointerAimingTurnsTowardTheAimPoint) {
    GameObject* marker = world->CreateObject("AimMarker");
    GameObject* point = world->CreateObject("AimPoint", marker);
    point->transform().SetLocalPosition({0, 1, 0});
    ctrl->AimTargetVisual = marker;
    ctrl->AimFinalPos = point;
    ctrl->JoystickEnabled = false;
    inv->Aiming = true;
    fake->pointerHit = true;
    fake->pointerPoint = {-8, 0.7f, 0};
    Steps(100);
    // The marker takes x and z from the pointer hit but not its height of 0.7.
    EXPECT_NEAR(math::Distance(marker->transform().position(), Vec3(-8, 0, 0)), 0, 1e-4f);
    // DeltaAngle compares across the wrap, so a yaw reported as 270 counts as -90.
    EXPECT_NEAR(math::DeltaAngle(math::EulerAngles(hero->transform().rotation()).y, -90), 0, 1.0f);
    const Vec3 e = math::EulerAngles(hero->transform().rotation());
    EXPECT_NEAR(math::DeltaAngle(e.x, 0), 0, 1e-3f);  // yaw only
    EXPECT_NEAR(math::DeltaAngle(e.z, 0), 0, 1e-3f);
}

TEST_F(CharController, AimMarkerStaysUnderThePointerWhileTheBodyTurns) {
    for (bool oldStyle : {false, true}) {
        SetUp();
        // Here the marker starts as a child of the hero, so without correction it would swing
        // round with each turn of the body.
        GameObject* marker = world->CreateObject("AimMarker", hero);
        marker->transform().SetLocalPosition({0, 0, 3});
        GameObject* point = world->CreateObject("AimPoint", marker);
        point->transform().SetLocalPosition({0, 1.2f, 0});
        ctrl->AimTargetVisual = marker;
        ctrl->AimFinalPos = point;
        ctrl->JoystickEnabled = false;
        ctrl->WASDOldStyleAim = oldStyle;
        inv->Aiming = true;
        fake->pointerHit = true;
        fake->pointerPoint = {-8, 0.7f, 0};
        Steps(1);
        // In the old style the marker is left attached to the hero and hidden, so there is no
        // position to follow.
        if (oldStyle) {
            EXPECT_EQ(marker->transform().parent(), &hero->transform());
            EXPECT_FALSE(marker->activeSelf());
            continue;
        }
        // A quarter turn takes many steps; after each, the shot still goes where the pointer is.
        for (int i = 0; i < 30; ++i) {
            EXPECT_NEAR(math::Distance(marker->transform().position(), Vec3(-8, 0, 0)), 0, 1e-4f) << i;
            // The aim point must stay 1.2 above the marker, which shows that the pair moves
            // together.
            EXPECT_NEAR(math::Distance(point->transform().position(), Vec3(-8, 1.2f, 0)), 0, 1e-4f) << i;
            Steps(1);
        }
        EXPECT_NEAR(math::DeltaAngle(math::EulerAngles(hero->transform().rotation()).y, -90), 0, 1.0f);
        // A Ref reads as false once its object is gone, whereas the raw pointer would dangle.
        Ref<GameObject> left = marker;
        world->Destroy(hero);
        Frames(1);
        EXPECT_FALSE(left) << "the marker goes with its character";
    }
}

TEST_F(CharController, AimingWalksAtAimSpeedAndNotAtAllCrouched) {
    struct Case {
        bool crouch;
        float metres;
    } cases[] = {{false, 0.5f}, {true, 0}};
    for (const Case& c : cases) {
        SetUp();
        ctrl->PlayerAimSpeed = 0.5f;
        // Switched on against the SetUp default, to show that walking while aiming doesn't depend
        // on it.
        ctrl->useRootMotion = true;  // aiming translates whatever the root-motion setting
        inv->Aiming = true;
        Hold({{Name("Vertical"), 1}}, {{Name("Crouch"), c.crouch}});
        Steps(1);
        const float z0 = hero->transform().position().z;
        Steps(50);
        EXPECT_NEAR(hero->transform().position().z - z0, c.metres, 1e-3f) << c.crouch;
        // Off while the controller moves the body itself, so that animation and translation don't
        // both push it.
        EXPECT_EQ(fake->rootMotion, c.crouch);  // on while standing still
    }
}

TEST_F(CharController, JoystickKeyTogglesOncePerPressWhateverTheSteps) {
    ctrl->JoystickEnabled = false;
    script.Add({world->time().frameCount, {}, {}, {{Key::K, true}}, {}});
    script.Add({world->time().frameCount + 1, {}, {}, {{Key::K, false}}, {}});
    Input::Of(*world).SetScript(&script);
    // A 0.05 s frame holds two steps of 0.02 s. A toggle read in each step would flip twice and
    // end up off again.
    world->RunFrames(1, 0.05f);  // two physics steps in this frame
    EXPECT_TRUE(ctrl->JoystickEnabled);
    // This frame holds the release, which must not toggle.
    world->RunFrames(1, 0.05f);
    EXPECT_TRUE(ctrl->JoystickEnabled);
}

TEST_F(CharController, WarnsWithoutAMainCamera) {
    // The test gives the fake no camera, and SetUp cleared the log, so the warning has to come
    // from this step.
    Steps(1);
    EXPECT_TRUE(Log::Contains(
        "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
        "camera-relative controls."));
}

}  // namespace rescate::test
