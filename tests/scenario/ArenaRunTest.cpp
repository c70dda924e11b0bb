/*
 * Plays the soldier inside the test process, without the executable, by feeding it scripted input
 * and reading its fields after a number of frames. The fixture loads the Arena, attaches an input
 * script and lets the soldier settle before each test. A test then changes the input with Hold,
 * runs frames so that the change takes effect, and checks position, flags or log lines. World,
 * script and soldier are shared through the fixture, so the order of Hold and RunFrames is what
 * each test is made of. The last test loads the duel level on its own and checks how the screen is
 * divided between four players.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cameras/PrTopDownCamera.h"
#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "enemies/PrEnemyAI.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace rescate::test {
namespace {

// The soldier in the real Arena, on the real physics and animator.
class Arena : public ::testing::Test {
public:
    // The log is cleared before the scene loads, so tests that search it see the load and what
    // follows, but nothing from an earlier test. A failed assertion here makes gtest skip the
    // test's body, so the bodies can use `setup` and `soldier` without checking them.
    void SetUp() override {
        Log::ClearCapture();
        ASSERT_TRUE(world.scenes().LoadSceneNow("Arena")) << world.scenes().lastError();
        Input::Of(world).SetScript(&script);
        world.RunFrames(30);  // spawn and settle on the floor
        setup = world.Find("Game")->GetComponent<PrGameSetup>();
        ASSERT_NE(setup, nullptr);
        soldier = setup->ControllerOf(0);
        ASSERT_NE(soldier, nullptr);
    }
    // Adds an event at the current frame; the values stay in force until a later event changes
    // them. An axis or button that is not named keeps its last value, so letting go needs an
    // explicit 0 or false. Nothing moves until frames are run.
    void Hold(std::vector<std::pair<Name, float>> axes, std::vector<std::pair<Name, bool>> buttons = {}) {
        script.Add({world.time().frameCount, std::move(axes), std::move(buttons), {}, {}});
        Input::Of(world).SetScript(&script);
    }
    Vec3 Pos() const { return soldier->transform().position(); }

    World world;
    ScriptedInput script;
    // Both pointers refer to objects of the loaded scene and are looked up again by SetUp, so a
    // copy taken before a reload must not be used after it.
    PrGameSetup* setup = nullptr;
    PrTopDownCharController* soldier = nullptr;
};

}  // namespace

TEST_F(Arena, SoldierStandsOnTheFloorAtItsSpawnPoint) {
    EXPECT_TRUE(soldier->m_IsGrounded);
    EXPECT_NEAR(Pos().y, 0, 0.05f);
    EXPECT_NEAR(math::Distance(Pos(), Vec3(0, 0, -10)), 0, 0.1f);
    // Player numbers start at 1, while ControllerOf counts from 0.
    EXPECT_EQ(soldier->playerNmb, 1);
    for (const LogLine& l : Log::Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    for (const LogLine& l : Log::Lines()) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
    EXPECT_FALSE(Log::Contains(
        "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
        "camera-relative controls."));
}

// A keyboard axis at 0.5 is still a key held down, so it gives the full 4.5 metres in a second. A
// stick at 0.5 is a real half push and gives 0.5 * 4.5 = 2.25.
TEST_F(Arena, HalfKeyboardAxisRunsAtFullSpeedHalfStickAtHalf) {
    struct Case {
        bool joystick;
        float metres;  // in one second at the soldier's run speed of 4.5
    } cases[] = {{false, 4.5f}, {true, 2.25f}};
    for (const Case& c : cases) {
        // Loads the level anew so that the second case also starts from the spawn point with a
        // soldier at rest.
        SetUp();
        soldier->JoystickEnabled = c.joystick;
        Hold({{Name("Vertical"), 0.5f}});
        // Gets the soldier up to speed first; measuring from the standing start would make the
        // distance come out short.
        world.RunFrames(10);
        const float z0 = Pos().z;
        world.RunFrames(60);
        EXPECT_NEAR(Pos().z - z0, c.metres, 0.1f) << c.joystick;
        EXPECT_NEAR(Pos().x, 0, 0.05f);
    }
}

TEST_F(Arena, CrouchedUnderTheLowCeilingTheSoldierStaysCrouched) {
    // Moves the soldier into line with the slab; the few frames after it let physics settle at the
    // new place.
    soldier->transform().SetPosition({-12, 0, 0});
    world.RunFrames(5);
    Hold({{Name("Vertical"), 1}}, {{Name("Crouch"), true}});
    world.RunFrames(90);  // walks in under the slab (from z = 1), crouched
    ASSERT_GT(Pos().z, 2.5f);
    ASSERT_TRUE(soldier->m_Crouching);
    // Stops under the slab and lets go of crouch. With no room to stand, the soldier has to stay
    // down although the button is up.
    Hold({{Name("Vertical"), 0}}, {{Name("Crouch"), false}});
    world.RunFrames(10);
    EXPECT_TRUE(soldier->m_Crouching);
    // Crouch is not named, so it stays released: standing up on the far side comes from the free
    // headroom, not from new input.
    Hold({{Name("Vertical"), 1}});
    world.RunFrames(90);  // out the other side
    EXPECT_GT(Pos().z, 8.0f);
    EXPECT_FALSE(soldier->m_Crouching);
}

TEST_F(Arena, RollButtonJumpsAndTheClipEventsEndIt) {
    // A short press: the button is down for three frames and then let go, so the rest of the jump
    // runs without it.
    Hold({}, {{Name("Roll"), true}});
    world.RunFrames(3);
    Hold({}, {{Name("Roll"), false}});
    EXPECT_TRUE(soldier->Rolling);
    EXPECT_FALSE(soldier->b_canJump);  // the jump clip's first event
    float top = 0;
    // Steps one frame at a time, because the height at the end of a longer run would miss the top
    // of the jump.
    for (int i = 0; i < 30; ++i) {
        world.RunFrames(1);
        top = std::max(top, Pos().y);
    }
    EXPECT_GT(top, 0.5f);
    world.RunFrames(60);
    EXPECT_FALSE(soldier->Rolling);  // EndRoll on landing
    EXPECT_TRUE(soldier->b_canJump);
    EXPECT_TRUE(soldier->b_CanRotate);
    EXPECT_TRUE(soldier->m_IsGrounded);
    EXPECT_NEAR(Pos().y, 0, 0.05f);
}

TEST_F(Arena, SpawnPointsZonesAndTheEndZoneSeeTheSoldier) {
    EXPECT_TRUE(setup->spawnPointFull[0]);
    EXPECT_FALSE(setup->spawnPointFull[1]);
    // Into the environment zone: the follow camera pulls back.
    soldier->transform().SetPosition({12, 0, -6});
    // Walks into the zone rather than being placed there. 45 frames at 4.5 metres a second cover
    // at most about 3.4 metres, from z = -6 to roughly -2.6.
    Hold({{Name("Vertical"), 1}});
    world.RunFrames(45);
    EXPECT_FLOAT_EQ(soldier->CamScript->TargetHeight, 24);
    // The first slot was full while the soldier stood on it and is free again now that it has
    // left.
    EXPECT_FALSE(setup->spawnPointFull[0]);
    // On into the end zone: it waits while the arena still holds enemies.
    Hold({{Name("Vertical"), 0}});
    soldier->transform().SetPosition({15, 0, 15});
    world.RunFrames(5);
    EXPECT_TRUE(Log::Contains("entering End Zone"));
    // Entering was noticed, but the line that goes with finishing must not appear yet.
    EXPECT_FALSE(Log::Contains("player is here 1"));
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    // Once every enemy is down the exit completes the level, with its screen.
    world.RunFrames(200);  // the objective starts after its delay
    std::vector<PrEnemyAI*> enemies;
    world.FindObjectsOfType(enemies);
    // The team check spares the soldier's own side. The damage is far above any health here, so
    // one call is enough. The soldier has been standing in the end zone all along, so completion
    // must not depend on it walking in again.
    for (PrEnemyAI* e : enemies)
        if (e->team != soldier->GetComponent<PrTopDownCharInventory>()->team) e->ApplyDamage(100000);
    world.RunFrames(5);
    EXPECT_TRUE(Log::Contains("All Objectives Compeleted"));
    EXPECT_TRUE(Log::Contains("player is here 1"));
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::levelComplete);
    EXPECT_NE(setup->actualLevelCompleteUI.get(), nullptr) << "the level-complete screen shows";
}

TEST_F(Arena, DeathIsGameOverAndTheSoldierFreezes) {
    // Forward stays held for the whole test, so the standstill at the end comes from the soldier
    // no longer being able to move, not from missing input.
    Hold({{Name("Vertical"), 1}});
    world.RunFrames(20);
    // The message climbs from the soldier to the Game object above it. Player number 1 fills slot
    // 0 of playersDeathPos, and the exact comparison works because no frame runs in between.
    soldier->gameObject().SendMessageUpwards(Name("PlayerDied"), 1);
    EXPECT_TRUE(Log::Contains("You Lose"));
    EXPECT_EQ(setup->playersDeathPos[0], Pos());
    world.RunFrames(30);  // the last steps of momentum die out
    const Vec3 stopped = Pos();
    world.RunFrames(60);
    EXPECT_NEAR(math::Distance(Pos(), stopped), 0, 0.01f);
    EXPECT_FALSE(soldier->m_CanMove);
}

}  // namespace rescate::test

namespace rescate::test {

TEST(DuelArena, FourSoldiersWithTheirOwnScreenQuarters) {
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("DuelArena")) << world.scenes().lastError();
    world.RunFrames(10);
    auto* setup = world.Find("Game")->GetComponent<PrGameSetup>();
    ASSERT_NE(setup, nullptr);
    const char* horizontal[] = {"Horizontal", "Horizontal2", "Horizontal3", "Horizontal4"};
    for (int i = 0; i < 4; ++i) {
        PrTopDownCharController* c = setup->ControllerOf(i);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->playerNmb, i + 1);
        EXPECT_TRUE(c->JoystickEnabled);
        EXPECT_TRUE(c->CamScript->gameObject().activeInHierarchy());
        EXPECT_EQ(c->playerCtrlMap[0], horizontal[i]);
        // The argument true includes inactive children in the search.
        Camera* cam = c->CamScript->gameObject().GetComponentInChildren<Camera>(true);
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->rect, *PrGameSetup::SplitViewport(4, i));
        // Every piece of this player's HUD, and their frag count, lies inside their own quarter.
        auto* inv = c->GetComponent<PrTopDownCharInventory>();
        ASSERT_NE(inv, nullptr);
        // x and y are the corner, z and w the width and height, so the far edges below are x + z
        // and y + w.
        const Vec4 q = cam->PixelRect(Input::Of(world).screenSize());
        const Ref<GameObject> pieces[] = {inv->HUDHealthBar,     inv->HUDStaminaBar,    inv->HUDWeaponPicture,
                                          inv->HUDWeaponBullets, inv->HUDWeaponClips,   inv->HUDGrenadesCount,
                                          inv->HUDDamageFullScreen, setup->fragCounter[static_cast<size_t>(i)]};
        for (const Ref<GameObject>& piece : pieces) {
            ASSERT_TRUE(piece) << i;
            auto* rt = piece->GetComponent<ui::RectTransform>();
            // A rectangle means nothing before the layout has run, so this comes before its edges
            // are read.
            ASSERT_TRUE(rt && rt->laidOut()) << piece->name();
            const ui::UiRect r = rt->screenRect();
            // Half a pixel of slack on every side allows for rounding where a quarter's edge falls
            // between pixels.
            EXPECT_GE(r.min.x, q.x - 0.5f) << i << " " << piece->name();
            EXPECT_GE(r.min.y, q.y - 0.5f) << i << " " << piece->name();
            EXPECT_LE(r.max.x, q.x + q.z + 0.5f) << i << " " << piece->name();
            EXPECT_LE(r.max.y, q.y + q.w + 0.5f) << i << " " << piece->name();
            // An empty rectangle could lie inside the quarter and still show nothing.
            EXPECT_GT(r.max.x - r.min.x, 0.0f) << piece->name();
        }
    }
    // Thin lines where the quarters meet.
    Transform* divider = setup->transform().Find("SplitDivider");
    ASSERT_NE(divider, nullptr);
    EXPECT_TRUE(divider->gameObject().activeInHierarchy());
    // Four quarters meet along two lines, one upright and one level.
    EXPECT_EQ(divider->children().size(), 2u);
}

}  // namespace rescate::test
