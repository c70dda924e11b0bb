// Runs the real executable headless, the way CI, bots and replays do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// Like a player's start of the game, but with report, store and console output all named after
// `name`. Runs with different names in one folder therefore share no saved progress and do not
// overwrite each other's files. A failed exit is recorded without stopping the test, and an absent
// report returns a null value, so callers check is_object() before reading it.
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
    // The count comes from a component's field in the running scene, which shows that the game was
    // really stepped and not only loaded.
    EXPECT_GE(r["watch"]["Spawner:TimedSpawner.spawned"].get<int>(), 3);
    EXPECT_TRUE(r["log"].is_array());
    EXPECT_TRUE(r["store"].is_object());
}

TEST(HeadlessRun, SameSeedAndInputGiveTheSameState) {
    TempAssets dir;
    // An axis held from frame 3 and a key from frame 40, so that the repeated runs also cover
    // input arriving at different times.
    dir.Write("input.json", R"({"events": [{"frame": 3, "axes": {"Horizontal": 1}}, {"frame": 40, "keys": {"r": true}}]})");
    std::string args = "--scene Sandbox --frames 90 --seed 7 --input " + dir.Path("input.json");
    // The same arguments in two separate processes, each with a store of its own, so nothing
    // carries over from the first run to the second.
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
    // 1800 frames are 30 seconds at 60 a second. The seed is fixed, so both runs draw the same
    // random numbers.
    const std::string args = "--scene Arena --bot --frames 1800 --seed 7";
    auto a = RunGame(args, dir, "a");
    auto b = RunGame(args, dir, "b");
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(a["frames"], 1800);
    EXPECT_EQ(a["stateHash"], b["stateHash"]);
    // Compared beside the hash, since a differing object count is easier to follow up than two
    // differing hashes.
    EXPECT_EQ(a["objects"], b["objects"]);
    // The fight really happened: the autopilot took enemies down.
    int kills = 0;
    // Each comparison adds 1 for a line that begins with the text and 0 otherwise. Without a kill,
    // two idle runs could match and prove little.
    for (const auto& line : a["log"]) kills += line["text"].get<std::string>().rfind("Autopilot: enemy down", 0) == 0;
    EXPECT_GE(kills, 1);
}

// Four autopilots fight each other, come back with their start buttons, and one of them wins.
TEST(HeadlessRun, FourAutopilotsPlayTheDuelArenaToAWinner) {
    TempAssets dir;
    // The number after # picks one of several objects with the same path, counting from 1. The
    // quotes keep the shell from reading the parentheses.
    auto r = RunGame("--scene DuelArena --bot --seconds 30 --seed 3 --watch \"Soldier(Clone)#1:Transform.position\""
                     " --watch \"Soldier(Clone)#2:Transform.position\"",
                     dir, "a");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["outcome"]["result"], "match won");
    // Only the prefix is checked, since which player wins is not what this test is about.
    EXPECT_EQ(r["outcome"]["winner"].get<std::string>().rfind("Player ", 0), 0u) << r["outcome"];
    // The two soldiers of one name are told apart.
    EXPECT_NE(r["watch"]["Soldier(Clone)#1:Transform.position"], r["watch"]["Soldier(Clone)#2:Transform.position"]);
    // `wins` counts lines that name a player and contain " Wins"; `starts` counts each time an
    // autopilot takes over a soldier.
    int wins = 0, starts = 0;
    for (const auto& line : r["log"]) {
        const std::string t = line["text"].get<std::string>();
        wins += t.rfind("Player ", 0) == 0 && t.find(" Wins") != std::string::npos;
        starts += t == "Autopilot plays Soldier(Clone)";
    }
    EXPECT_GE(wins, 1);
    // Four soldiers give four such lines at the outset, so a fifth can only come from one that
    // returned.
    EXPECT_GT(starts, 4);  // the fallen came back
}

// Log lines of a report that start with `prefix`.
std::vector<std::string> LinesStarting(const nlohmann::json& report, const std::string& prefix) {
    // The order of the log is kept, so a caller can take the first and second match as the first
    // and second event. The report must be an object that holds a log, which callers make sure of
    // beforehand.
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
    // Stops the test here if there are fewer than two lines, because both are indexed below.
    ASSERT_GE(waves.size(), 2u);
    EXPECT_EQ(waves[0], "Wave 1");
    // The second wave's line is the sign that the first was cleared.
    EXPECT_EQ(waves[1], "Wave 2");
}

TEST(HeadlessRun, FourAutopilotsPlayTeamsToAWinningTeam) {
    TempAssets dir;
    auto r = RunGame("--scene TeamArena --bot --seconds 60 --seed 2", dir, "a");
    ASSERT_TRUE(r.is_object());
    // Both the log line and the report's outcome must tell of a winner, so the two ways of
    // announcing it are held together.
    EXPECT_FALSE(LinesStarting(r, "Wining Team ").empty());
    EXPECT_EQ(r["outcome"]["result"], "match won");
    EXPECT_EQ(r["outcome"]["winner"].get<std::string>().rfind("Team ", 0), 0u) << r["outcome"];
    // Only the two teams ever score.
    for (const std::string& f : LinesStarting(r, "Frag By ")) EXPECT_TRUE(f == "Frag By 0" || f == "Frag By 1") << f;
}

TEST(HeadlessRun, BadArgumentsAndUnknownScenesFail) {
    std::string bin = std::string(RESCATE_BIN_DIR) + "/rescate";
    // "lots" is not a number, so the arguments themselves are refused. Here only a non-zero status
    // is asked for; the next test pins exact codes.
    EXPECT_NE(std::system((bin + " --headless --frames lots > /dev/null 2>&1").c_str()), 0);
    // These arguments are well formed, and the failure comes later, from a scene name that cannot
    // be loaded.
    EXPECT_NE(std::system((bin + " --headless --scene NoSuchScene --frames 1 --store /tmp/rescate-x.db > /dev/null 2>&1").c_str()), 0);
}

// What a new user gets wrong on the command line is refused before the run, with one line
// that says what is wrong, and leaves nothing behind.
TEST(HeadlessRun, BadRunnerInputIsRefusedBeforeTheRun) {
    TempAssets dir;
    // A file inside the folder shows at the end that naming the folder as an output did not
    // replace or empty it.
    dir.Write("folder/keep.txt", "x");
    // A valid script without events. It serves as proper input in one row and as something that is
    // not a recording in another.
    dir.Write("script.json", R"({"events": []})");
    const std::string folder = dir.Path("folder"), out = dir.Path("out.json");
    // This would run as it stands, so each row that builds on it adds a single mistake. It already
    // holds --frames 3, which is why a further --frames 4 is a repeat and --seconds 2 a conflict.
    const std::string run = "--headless --scene Sandbox --frames 3 ";
    // `rc` is 2 when the command line is refused and 1 when the store cannot be opened. `message`
    // need only occur somewhere in the output.
    struct Case {
        std::string args;
        int rc;
        std::string message;
    } cases[] = {
        {run + "--input " + folder, 2, "--input " + folder + ": is a folder"},
        {run + "--input " + dir.Path("none.json"), 2, "no such file"},
        {run + "--report " + folder, 2, "--report " + folder + ": is a folder"},
        {run + "--report " + dir.Path("no/such/r.json"), 2, "does not exist"},
        {run + "--store " + folder, 2, "--store " + folder + ": is a folder"},
        {run + "--record " + folder, 2, "--record " + folder + ": is a folder"},
        {run + "--report " + out + " --record " + out, 2, "named for two outputs"},
        {run + "--input " + dir.Path("script.json") + " --report " + dir.Path("script.json"), 2, "both to read and to write"},
        {run + "--watch Nothing:TimedSpawner.spawned", 2, "--watch Nothing:TimedSpawner.spawned: no object at Nothing"},
        {run + "--watch Spawner:TimedSpawner.nothing", 2, "TimedSpawner has no field nothing"},
        {run + "--watch Spawner:TimedSpawner", 2, "expected OBJECT_PATH:Behaviour.field"},
        {run + "--watch Spawner#2:Transform.position", 2, "no object at Spawner#2"},
        {run + "--watch Spawner:Transform.size", 2, "Transform has no field size"},
        {run + "--frames 4", 2, "--frames is given twice"},
        {run + "--seed 1 --seed 2", 2, "--seed is given twice"},
        {run + "--seconds 2", 2, "not both"},
        {"--headless --seconds 1e30", 2, "--seconds takes a number"},
        {"--screenshot " + dir.Path("shot.gif"), 2, "name a .png, .jpg, .bmp or .tga file"},
        {"--headless --screenshot " + dir.Path("shot.png"), 2, "needs the renderer"},
        {"--replay " + dir.Path("none.rec"), 2, "--replay " + dir.Path("none.rec") + ": no such file"},
        {"--replay " + dir.Path("script.json") + " --scene Arena", 2, "drop --scene"},
        // The store: a place SQLite cannot create one fails the run.
        {run + "--store /proc/rescate-store.db", 1, "cannot open the store at /proc/rescate-store.db"},
    };
    for (const Case& c : cases) {
        std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate " + c.args + " > " + dir.Path("run.out") + " 2>&1";
        // system() returns a wait status, not the exit code: on Linux an exit with 2 comes back as
        // 512. WIFEXITED and WEXITSTATUS below take it apart.
        int status = std::system(cmd.c_str());
        // The shell empties run.out at the start of every command, so the text read here belongs
        // to this row alone.
        std::ifstream in(dir.Path("run.out"));
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.rc) << c.args << "\n" << text.str();
        EXPECT_NE(text.str().find(c.message), std::string::npos) << c.args << "\n" << text.str();
        // Output with "Ran " in it would mean that frames were played before the refusal.
        EXPECT_EQ(text.str().find("Ran "), std::string::npos) << c.args << ": the run went ahead";
    }
    // Nothing was left behind: no half-written report, the folder as it was.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.root()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    // The folder was named as report, store and recording, so a temporary file made next to it
    // would have this name.
    EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
    // `out` was named only in the row that gives it to two outputs, so it must never have been
    // created.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(std::filesystem::exists(folder + "/keep.txt"));
}

}  // namespace
}  // namespace rescate::test
