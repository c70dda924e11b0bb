// The front end played through the real executable, the way a player meets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

TEST(FrontEndChain, StartUpMenuSelectionAndBack) {
    TempAssets dir;
    std::string script = std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/front_end_chain.json";
    std::string report = dir.Path("r.json");
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --scene Inicio --frames 230 --store " + dir.Path("s.db") +
                      " --input " + script + " --report " + report + " > " + dir.Path("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    nlohmann::json r = nlohmann::json::parse(in);
    EXPECT_EQ(r["scene"], "Mision0");
    // Every scene it went through, in order: the click on "Mission 1" opened the selection, its
    // back key returned to the menu, and the second time Play on the first soldier began the mission.
    EXPECT_EQ(r["scenes"], nlohmann::json::array({"Inicio", "Profersor", "1_DemoScene_CharacterSelectionSinglePlayer", "Profersor",
                                                  "1_DemoScene_CharacterSelectionSinglePlayer", "Mision0"}));
    // What the selection screen said: the second soldier is locked on a first launch.
    std::vector<std::string> said;
    for (const auto& l : r["log"]) said.push_back(l["text"]);
    EXPECT_NE(std::find(said.begin(), said.end(), "This character needs 1000 experience"), said.end());
    // The keys the start-up scene, the main menu and the selection screen make on a first launch.
    const auto& store = r["store"];
    for (const char* key : {"dinero", "EXP", "mision", "misionElegida", "training", "hayM", "tranguio"}) {
        ASSERT_TRUE(store.contains(key)) << key;
        EXPECT_EQ(store[key], 0) << key;
    }
}

}  // namespace
}  // namespace rescate::test
