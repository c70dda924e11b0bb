// The Yard as a player meets it: pickups to take, a door locked behind a blue key and its
// console, a guard on the far side, the end zone behind the door.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "objectives/PrDoorManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

TEST(YardPlay, TheAutopilotTakesTheKeyOpensTheDoorAndReachesTheEnd) {
    TempAssets dir;
    const std::string report = dir.Path("r.json");
    const std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate --headless --report " + report +
                            " --scene Yard --bot --seconds 60 --seed 3 --watch Door:PrDoorManager.IsActive > " +
                            dir.Path("out.txt") + " 2>&1";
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
    const int key = at("Autopilot takes BlueKey"), use = at("Autopilot uses Console"), end = at("player is here 1");
    ASSERT_GE(key, 0);
    ASSERT_GT(use, key);
    ASSERT_GT(end, use);
    EXPECT_TRUE(r["watch"]["Door:PrDoorManager.IsActive"].get<bool>());
}

TEST(YardPlay, TheGuardsWayWestStopsAtTheLockedDoorAndGoesThroughOnceItOpens) {
    Log::ClearCapture();
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Yard")) << world.scenes().lastError();
    world.RunFrames(2);
    NavigationSystem& nav = NavigationSystem::Of(world);
    ASSERT_TRUE(nav.hasMesh());
    const Vec3 guard = world.Find("GuardRoute/WP0")->transform().position();
    const Vec3 west = world.Find("GuardRoute/WP1")->transform().position();
    EXPECT_FALSE(nav.CalculatePath(guard, west).complete());
    world.Find("Door")->GetComponent<PrDoorManager>()->SetActive();
    world.RunFrames(1);
    NavPath open = nav.CalculatePath(guard, west);
    ASSERT_TRUE(open.complete());
    bool throughDoor = false;
    for (const Vec3& c : open.corners) throughDoor |= std::abs(c.x - 8) < 1.5f && std::abs(c.z) < 1.5f;
    EXPECT_TRUE(throughDoor || open.corners.size() == 2);
}

}  // namespace
}  // namespace rescate::test
