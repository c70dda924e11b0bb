// The front end played through the real executable, the way a player meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

using nlohmann::json;

const std::string kSelection = "1_DemoScene_CharacterSelectionSinglePlayer";

bool Built(const std::string& scene) {
    std::ifstream in(std::string(RESCATE_SOURCE_DIR) + "/assets/build.json");
    json list = json::parse(in);
    const auto& scenes = list["scenes"];
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

// One headless run of the game with its own store; the report it wrote.
json Play(TempAssets& dir, const std::string& args) {
    static int runs = 0;
    std::string report = dir.Path("r" + std::to_string(runs++) + ".json");
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --store " + dir.Path("s.db") + " " + args +
                      " --report " + report + " > " + dir.Path("out.txt") + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    return json::parse(in, nullptr, false);
}
std::string Script(const char* name) { return std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/" + name; }

TEST(FrontEndChain, StartUpMenuSelectionAndBack) {
    if (Built("Mision0")) GTEST_SKIP() << "Mision0 is built: Play loads it now (FrontEndChain.IntoTheFirstMissionAndBack)";
    TempAssets dir;
    json r = Play(dir, "--scene Inicio --frames 170 --input " + Script("front_end_chain.json"));
    EXPECT_EQ(r["scene"], "Profersor");
    // Every scene it went through, in order: the click on "Mission 1" opened the selection.
    EXPECT_EQ(r["scenes"], nlohmann::json::array({"Inicio", "Profersor", "1_DemoScene_CharacterSelectionSinglePlayer", "Profersor"}));
    // What the selection screen said, in the order the player did it.
    std::vector<std::string> said;
    for (const auto& l : r["log"]) said.push_back(l["text"]);
    auto at = [&](const std::string& line) { return std::find(said.begin(), said.end(), line) - said.begin(); };
    ptrdiff_t notBuilt = at("\"Mision0\" is not built yet"), locked = at("This character needs 1000 experience");
    ASSERT_LT(notBuilt, static_cast<ptrdiff_t>(said.size()));
    ASSERT_LT(locked, static_cast<ptrdiff_t>(said.size()));
    EXPECT_LT(notBuilt, locked);
    // The keys the start-up scene, the main menu and the selection screen make on a first launch.
    const auto& store = r["store"];
    for (const char* key : {"dinero", "EXP", "mision", "misionElegida", "training", "hayM", "tranguio"}) {
        ASSERT_TRUE(store.contains(key)) << key;
        EXPECT_EQ(store[key], 0) << key;
    }
}

TEST(FrontEndChain, IntoTheTrainingAndBackThroughThePauseMenu) {
    // Start-up, the mission panel's selection screen and back, the Training button, then
    // Escape in the level and the pause menu's main menu button.
    TempAssets dir;
    json r = Play(dir, "--scene Inicio --frames 300 --input " + Script("front_end_training.json"));
    EXPECT_EQ(r["scenes"], json::array({"Inicio", "Profersor", kSelection, "Profersor", "Training", "Profersor"}));
    EXPECT_EQ(r["outcome"]["result"], "still running") << "nobody finished or lost a level on the way";
    json first = {{"dinero", 0}, {"EXP", 0}, {"mision", 0}, {"misionElegida", 0}, {"training", 0}, {"hayM", 0}, {"tranguio", 0}};
    EXPECT_EQ(r["store"], first) << "a visit pays nothing and unlocks nothing";
}

TEST(FrontEndChain, FinishingTheTrainingPaysAndOpensTheTrainingButtons) {
    // The autopilot plays the level (it finishes with this seed); the script collects the
    // reward, then Next level, which has no level after the training: the main menu.
    TempAssets dir;
    json r = Play(dir, "--scene Inicio --frames 11600 --bot --seed 4 --input " + Script("training_reward.json"));
    ASSERT_EQ(r["outcomes"].size(), 1u) << "the autopilot did not finish the training: " << r["outcomes"];
    EXPECT_EQ(r["outcomes"][0]["result"], "level complete");
    EXPECT_EQ(r["scenes"], json::array({"Inicio", "Profersor", "Training", "Profersor"}));
    const json& store = r["store"];
    EXPECT_EQ(store["training"], 1);
    EXPECT_EQ(store["EXP"], 50);
    EXPECT_EQ(store["dinero"], 10);
    EXPECT_EQ(store["mision"], 0) << "the training opens no mission";

    // The main menu as the next launch shows it, from the same store.
    json menu = Play(dir,
                    "--scene Profersor --frames 2 --watch MainMenu/Plan:Button.interactable"
                    " --watch MainMenu/Subterraneos:Button.interactable --watch MainMenu/Missions/Mision2:Button.interactable"
                    " --watch MainMenu/Wallet/ExpValue:Text.text --watch MainMenu/Wallet/MoneyValue:Text.text");
    const json& w = menu["watch"];
    EXPECT_EQ(w["MainMenu/Plan:Button.interactable"], true);
    EXPECT_EQ(w["MainMenu/Subterraneos:Button.interactable"], true);
    EXPECT_EQ(w["MainMenu/Missions/Mision2:Button.interactable"], false) << "mission 2 waits for mission 1";
    EXPECT_EQ(w["MainMenu/Wallet/ExpValue:Text.text"], "50");
    EXPECT_EQ(w["MainMenu/Wallet/MoneyValue:Text.text"], "10");
}

TEST(FrontEndChain, LocalPlaysMatchModesChooseOnTheSelectionScreenThenLoadTheirModesLevel) {
    // Down to the entry, E chooses it, E again on the selection screen chooses player 1's soldier.
    struct Case {
        int entry;
        const char* level;
    } cases[] = {{1, "CoopArena"}, {2, "DuelArena"}, {3, "SurvivalYard"}, {4, "TowerLane"}};
    for (const Case& c : cases) {
        TempAssets dir;
        json events = json::array();
        for (int i = 0; i < c.entry; ++i) {
            events.push_back({{"frame", 10 + 6 * i}, {"keys", {{"down", true}}}});
            events.push_back({{"frame", 12 + 6 * i}, {"keys", {{"down", false}}}});
        }
        for (int f : {40, 70}) {
            events.push_back({{"frame", f}, {"keys", {{"e", true}}}});
            events.push_back({{"frame", f + 2}, {"keys", {{"e", false}}}});
        }
        dir.Write("s.json", json{{"events", events}}.dump());
        json r = Play(dir, "--scene GameTypes --frames 100 --input " + dir.Path("s.json"));
        EXPECT_EQ(r["scenes"], json::array({"GameTypes", kSelection, c.level})) << c.level;
    }
}

TEST(FrontEndChain, IntoTheFirstMissionAndBack) {
    if (!Built("Mision0")) GTEST_SKIP() << "Mision0 is not built yet";
    // Mission 1 on the panel, Play on the selection screen, then the pause menu's main menu.
    TempAssets dir;
    json r = Play(dir, "--scene Inicio --frames 240 --input " + Script("front_end_mission.json"));
    EXPECT_EQ(r["scenes"], json::array({"Inicio", "Profersor", kSelection, "Mision0", "Profersor"}));
    EXPECT_EQ(r["store"]["misionElegida"], 0);
    EXPECT_EQ(r["store"]["mision"], 0) << "playing a mission unlocks nothing until it is finished";
}

}  // namespace
}  // namespace rescate::test
