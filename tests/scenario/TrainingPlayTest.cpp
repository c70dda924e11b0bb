// The Training level as the autopilot plays it: following the compass and the objective panel,
// pressing use, it clears every objective in order and completes the level at the exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenario/GameRun.h"

namespace rescate::test {
namespace {

TEST(TrainingPlay, TheAutopilotClearsEveryObjectiveAndCompletesTheLevel) {
    TempAssets dir;
    const GameRun run = RunGame(dir, "--scene Training --bot --seconds 180 --seed 3 --watch Game:PrGameSetup.stage"
                                     " --watch Game:PrObjectivesManager.allObjectivesClear");
    ASSERT_EQ(run.exitCode, 0) << run.command;
    const nlohmann::json& r = run.report;
    auto at = [&](const std::string& text) { return run.At(text); };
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
