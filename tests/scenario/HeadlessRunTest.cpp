// Runs the real executable headless, the way CI, bots and replays do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

nlohmann::json RunGame(const std::string& args, const TempAssets& dir, const std::string& name) {
    std::string report = dir.Path(name + ".json");
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --store " + dir.Path(name + ".db") +
                      " --report " + report + " " + args + " > " + dir.Path(name + ".out") + " 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    std::ifstream in(report);
    if (!in) return {};
    return nlohmann::json::parse(in);
}

TEST(HeadlessRun, SandboxWritesTheReport) {
    TempAssets dir;
    auto r = RunGame("--scene Sandbox --frames 120 --watch Spawner:TimedSpawner.spawned", dir, "a");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["frames"], 120);
    EXPECT_EQ(r["scene"], "Sandbox");
    EXPECT_GE(r["watch"]["Spawner:TimedSpawner.spawned"].get<int>(), 3);
    EXPECT_TRUE(r["log"].is_array());
    EXPECT_TRUE(r["store"].is_object());
}

TEST(HeadlessRun, SameSeedAndInputGiveTheSameState) {
    TempAssets dir;
    dir.Write("input.json", R"({"events": [{"frame": 3, "axes": {"Horizontal": 1}}, {"frame": 40, "keys": {"r": true}}]})");
    std::string args = "--scene Sandbox --frames 90 --seed 7 --input " + dir.Path("input.json");
    auto a = RunGame(args, dir, "a");
    auto b = RunGame(args, dir, "b");
    auto c = RunGame("--scene Sandbox --frames 90 --seed 8", dir, "c");
    ASSERT_TRUE(a.is_object() && b.is_object() && c.is_object());
    EXPECT_EQ(a["stateHash"], b["stateHash"]);
    EXPECT_NE(a["stateHash"], c["stateHash"]);  // the spawner places crates at random
}

// The whole game at once: the autopilot fighting the Arena's patrols for half a minute moves
// bodies, agents, bullets and animators; any order that depends on memory or the clock shows.
TEST(HeadlessRun, AnArenaFightIsTheSameTwice) {
    TempAssets dir;
    const std::string args = "--scene Arena --bot --frames 1800 --seed 7";
    auto a = RunGame(args, dir, "a");
    auto b = RunGame(args, dir, "b");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(a["frames"], 1800);
    EXPECT_EQ(a["stateHash"], b["stateHash"]);
    EXPECT_EQ(a["objects"], b["objects"]);
    // The fight really happened: the autopilot took enemies down.
    int kills = 0;
    for (const auto& line : a["log"]) kills += line["text"].get<std::string>().rfind("Autopilot: enemy down", 0) == 0;
    EXPECT_GE(kills, 1);
}

// Four autopilots fight each other, come back with their start buttons, and one of them wins.
TEST(HeadlessRun, FourAutopilotsPlayTheDuelArenaToAWinner) {
    TempAssets dir;
    auto r = RunGame("--scene DuelArena --bot --seconds 30 --seed 3", dir, "a");
    ASSERT_TRUE(r.is_object());
    int wins = 0, starts = 0;
    for (const auto& line : r["log"]) {
        const std::string t = line["text"].get<std::string>();
        wins += t.rfind("Player ", 0) == 0 && t.find(" Wins") != std::string::npos;
        starts += t == "Autopilot plays Soldier(Clone)";
    }
    EXPECT_GE(wins, 1);
    EXPECT_GT(starts, 4);  // the fallen came back
}

// Log lines of a report that start with `prefix`.
std::vector<std::string> LinesStarting(const nlohmann::json& report, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : report["log"]) {
        std::string t = line["text"].get<std::string>();
        if (t.rfind(prefix, 0) == 0) out.push_back(t);
    }
    return out;
}

TEST(HeadlessRun, TwoAutopilotsClearTheFirstSurvivalWave) {
    TempAssets dir;
    auto r = RunGame("--scene SurvivalYard --bot --seconds 60 --seed 1", dir, "a");
    ASSERT_TRUE(r.is_object());
    auto waves = LinesStarting(r, "Wave ");
    ASSERT_GE(waves.size(), 2u);
    EXPECT_EQ(waves[0], "Wave 1");
    EXPECT_EQ(waves[1], "Wave 2");
}

TEST(HeadlessRun, FourAutopilotsPlayTeamsToAWinningTeam) {
    TempAssets dir;
    auto r = RunGame("--scene TeamArena --bot --seconds 60 --seed 2", dir, "a");
    ASSERT_TRUE(r.is_object());
    EXPECT_FALSE(LinesStarting(r, "Wining Team ").empty());
    // Only the two teams ever score.
    for (const std::string& f : LinesStarting(r, "Frag By ")) EXPECT_TRUE(f == "Frag By 0" || f == "Frag By 1") << f;
}

TEST(HeadlessRun, BadArgumentsAndUnknownScenesFail) {
    std::string bin = std::string(RESCATE_BIN_DIR) + "/rescate";
    EXPECT_NE(std::system((bin + " --headless --frames lots > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((bin + " --headless --scene NoSuchScene --frames 1 --store /tmp/rescate-x.db > /dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace rescate::test
