// The Arena as a player meets it: the soldier fires a magazine and reloads, its shots wake the
// patrols, and the autopilot plays the level headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "enemies/PrEnemyAI.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TempAssets.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {
namespace {

// The rifle's place in the scene and its component, in the OBJECT_PATH:Behaviour form that --watch
// takes. A field name is appended to it, and the same full string is then the key of the value in
// the report's "watch" object.
const std::string kRifle =
    "Game/Soldier(Clone)/Root/Hips/Spine_01/Spine_02/Spine_03/RightArm/RightForeArm/RightHand/WeaponR/Player_Rifle:PrWeapon";

// Runs the executable through the shell and waits for it. The report name is fixed, so a second
// call with the same folder overwrites the first report. A non-zero exit fails the test without
// stopping it, and an absent report comes back as a null value, which callers catch with
// is_object().
nlohmann::json RunGame(const std::string& args, const TempAssets& dir) {
    std::string report = dir.Path("r.json");
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --report " + report + " " + args + " > " +
                      dir.Path("out.txt") + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

TEST(ArenaPlay, FiringAMagazineAndReloadingShowsInTheReport) {
    TempAssets dir;
    std::string script = std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/fire_magazine_and_reload.json";
    // Each row is a fresh run of the same script stopped at a later frame, so the rows are three
    // snapshots of one timeline: 120 while firing, 250 with the magazine empty and a clip already
    // taken (4 to 3), 330 with 30 bullets back and still 3 clips. A bullets value of -1 means the
    // exact number is not checked.
    struct Check {
        int frames;
        int bullets;
        int clips;
    } checks[] = {{120, -1, 4}, {250, 0, 3}, {330, 30, 3}};
    for (const Check& c : checks) {
        // The single quotes keep the shell from reading the parentheses in "(Clone)" as its own
        // syntax.
        auto r = RunGame("--scene Arena --frames " + std::to_string(c.frames) + " --input " + script + " --watch '" + kRifle +
                         ".ActualBullets' --watch '" + kRifle + ".ActualClips'",
                     dir);
        ASSERT_TRUE(r.is_object());
        int bullets = r["watch"][kRifle + ".ActualBullets"].get<int>();
        if (c.bullets >= 0)
            EXPECT_EQ(bullets, c.bullets) << c.frames;
        else
            EXPECT_LT(bullets, 30) << c.frames;  // firing has begun
        EXPECT_EQ(r["watch"][kRifle + ".ActualClips"].get<int>(), c.clips) << c.frames;
    }
}

TEST(ArenaPlay, ShotsWakeThePatrolsWhoComeLookingAndFight) {
    Log::ClearCapture();
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Arena")) << world.scenes().lastError();
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Load(nlohmann::json::parse(R"({"events": [
        {"frame": 30, "axes": {"Vertical": 1}, "mouse": [640, 19]},
        {"frame": 150, "axes": {"Vertical": 0}, "buttons": {"Fire": true}},
        {"frame": 200, "buttons": {"Fire": false}}]})"),
                            "fight.json", error))
        << error;
    Input::Of(world).SetScript(&script);
    const char* patrols[] = {"EnemyRifleman", "EnemyBrute", "EnemyPod"};
    using S = PrEnemyAI::AIState;
    // Both flags latch: once a patrol has been seen in a state, it counts even if it moves on.
    bool checked = false, fought = false;
    // At most 1200 steps of 1/60, which is 20 seconds of game time, and fewer once both things
    // have been seen.
    for (int f = 0; f < 60 * 20 && !(checked && fought); ++f) {
        world.Step(1.0f / 60);
        for (const char* name : patrols) {
            GameObject* go = world.Find(name);
            PrEnemyAI* ai = go ? go->GetComponent<PrEnemyAI>() : nullptr;
            if (!ai) continue;
            if (ai->actualState == S::CheckingSound) checked = true;
            // Fighting counts only after some patrol has gone to check a sound, so one that
            // attacks on sight beforehand proves nothing. It need not be the same patrol.
            if (checked && (ai->actualState == S::AimingPlayer || ai->actualState == S::Attacking ||
                            ai->actualState == S::ChasingPlayer))
                fought = true;
        }
    }
    EXPECT_TRUE(checked) << "no patrol came to check the shots";
    EXPECT_TRUE(fought) << "no patrol fought after checking";
}

TEST(ArenaPlay, TheReportShowsPatrolsCheckingTheShotsThenFighting) {
    TempAssets dir;
    std::string script = std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/fire_from_cover.json";
    const char* patrols[] = {"EnemyRifleman", "EnemyBrute", "EnemyPod"};
    std::string watch;
    // Every piece begins with a space, because the string is appended straight after the script's
    // path.
    for (const char* p : patrols) watch += std::string(" --watch ") + p + ":PrEnemyAI.actualState";
    // Plays the level again from its first frame and returns the patrols' states at the last one,
    // in the order of `patrols`. The report gives the enum by name.
    auto states = [&](int frames) {
        auto r = RunGame("--scene Arena --frames " + std::to_string(frames) + " --input " + script + watch, dir);
        std::vector<std::string> out;
        for (const char* p : patrols) out.push_back(r["watch"][std::string(p) + ":PrEnemyAI.actualState"].get<std::string>());
        return out;
    };
    for (const std::string& s : states(120)) EXPECT_EQ(s, "Patrol");       // before the first shot
    for (const std::string& s : states(200)) EXPECT_EQ(s, "CheckingSound");  // the shots were heard
    int fighting = 0;
    for (const std::string& s : states(480))
        fighting += s == "ChasingPlayer" || s == "AimingPlayer" || s == "Attacking";
    // Two of the three are enough: one may be between states at that very frame.
    EXPECT_GE(fighting, 2);
}

TEST(ArenaPlay, TheAutopilotPlaysTheArena) {
    TempAssets dir;
    auto r = RunGame("--scene Arena --bot --seconds 60 --seed 2 --watch 'Game/Soldier(Clone):PrBotPilot.kills'", dir);
    ASSERT_TRUE(r.is_object());
    bool announced = false;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    for (auto& l : r["log"]) announced |= l["text"].get<std::string>().rfind("Autopilot plays", 0) == 0;
    EXPECT_TRUE(announced);
    // 60 seconds at 60 frames each.
    EXPECT_EQ(r["frames"], 3600);
    // Four enemies stand in its way; it should get past most of them.
    EXPECT_GE(r["watch"]["Game/Soldier(Clone):PrBotPilot.kills"].get<int>(), 3);
    // With the arena cleared it walks to the exit, and the level is complete.
    EXPECT_EQ(r["outcome"]["result"], "level complete") << r["outcome"];
}

}  // namespace
}  // namespace rescate::test
