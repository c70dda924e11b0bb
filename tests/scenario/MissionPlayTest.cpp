// Every single-player level as the autopilot plays it, run to its end with no length given:
// the run stops at the level-complete screen, the report's outcome tells the objectives all
// done, the time, kills and deaths, and the reward the autopilot collected on that screen is in
// the saved progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {

struct Level {
    const char* scene;
    int seed;
    int objectives;
    const char* progressKey;  // the saved key the reward raises
    int progress;
};

void PrintTo(const Level& l, std::ostream* os) { *os << l.scene; }

class MissionPlay : public ::testing::TestWithParam<Level> {};

TEST_P(MissionPlay, TheAutopilotCompletesTheLevelAndCollectsTheReward) {
    const Level& level = GetParam();
    TempAssets dir;
    const std::string report = dir.Path("r.json");
    const std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --bot --scene " + level.scene +
                            " --seed " + std::to_string(level.seed) + " --report " + report + " > " + dir.Path("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    const nlohmann::json r = nlohmann::json::parse(in);
    const nlohmann::json& o = r["outcome"];
    ASSERT_EQ(o["result"], "level complete") << o.dump();
    EXPECT_EQ(o["scene"], level.scene);
    EXPECT_EQ(o["objective"]["done"], level.objectives);
    EXPECT_EQ(o["objective"]["of"], level.objectives);
    EXPECT_EQ(o["deaths"], 0);
    EXPECT_GT(o["time"].get<double>(), 5.0);
    // The run ends a moment after the screen, not at its length cap.
    EXPECT_LT(r["frames"].get<int>(), o["frame"].get<int>() + 120);
    // The par of the level's note, and the run's time against it.
    ASSERT_TRUE(o.contains("par")) << o.dump();
    const double diff = o["time"].get<double>() - o["par"].get<double>();
    EXPECT_NEAR(o["parDifference"].get<double>(), diff, 0.11);
    const std::string says = o["versusPar"];
    EXPECT_NE(says.find(std::abs(diff) < 0.05 ? "on par" : diff < 0 ? "under par" : "over par"), std::string::npos) << says;
    EXPECT_EQ(r["store"][level.progressKey], level.progress);
    EXPECT_EQ(r["store"]["EXP"], 50);
    EXPECT_EQ(r["store"]["dinero"], 10);
}

INSTANTIATE_TEST_SUITE_P(SinglePlayerLevels, MissionPlay,
                         ::testing::Values(Level{"Training", 3, 9, "training", 1}, Level{"Mision0", 7, 3, "mision", 1},
                                           Level{"Mision1", 7, 3, "mision", 2}, Level{"Mision2", 7, 4, "mision", 3},
                                           Level{"Mision3", 7, 4, "mision", 4}, Level{"Mision4", 7, 2, "mision", 5},
                                           Level{"Mision5", 7, 5, "mision", 6}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace rescate::test
