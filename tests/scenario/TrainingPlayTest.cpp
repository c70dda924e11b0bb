// The Training level as the autopilot plays it: following the compass and the objective panel,
// pressing use, it clears every objective in order and completes the level at the exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

TEST(TrainingPlay, TheAutopilotClearsEveryObjectiveAndCompletesTheLevel) {
    TempAssets dir;
    const std::string report = dir.Path("r.json");
    const std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --report " + report +
                            " --scene Training --bot --seconds 180 --seed 3 --watch Game:PrGameSetup.stage"
                            " --watch Game:PrObjectivesManager.allObjectivesClear > " + dir.Path("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    nlohmann::json r = nlohmann::json::parse(in);
    std::vector<std::string> lines;
    for (auto& l : r["log"]) lines.push_back(l["text"].get<std::string>());
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    };
    int last = -1;
    for (const char* o : {"Move", "Aim", "Supplies", "Grenade", "Door", "Hostage", "Camera", "Patrol", "Hold"}) {
        const int done = at(std::string("Objective Complete ") + o);
        EXPECT_GT(done, last) << o << " completes after the one before it";
        last = std::max(last, done);
    }
    EXPECT_GT(at("All Objectives Compeleted"), last);
    EXPECT_GT(at("player is here 1"), at("All Objectives Compeleted"));
    EXPECT_EQ(at("You Lose"), -1);
    EXPECT_EQ(r["watch"]["Game:PrGameSetup.stage"], "levelComplete");
    EXPECT_EQ(r["watch"]["Game:PrObjectivesManager.allObjectivesClear"], true);
}

}  // namespace
}  // namespace rescate::test
