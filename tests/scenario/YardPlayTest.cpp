// The Yard as a player meets it: pickups to take, a door locked behind a blue key and its
// console, a guard on the far side who goes round by the north corridor while the door is
// locked, the end zone behind the door.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "objectives/PrDoorManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "weapons/TagsAndMessages.h"
#include "scenario/GameRun.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

TEST(YardPlay, TheAutopilotTakesTheKeyOpensTheDoorAndReachesTheEnd) {
    TempAssets dir;
    const GameRun run = RunGame(dir, "--scene Yard --bot --seconds 60 --seed 3 --watch Door:PrDoorManager.IsActive");
    ASSERT_EQ(run.exitCode, 0) << run.command;
    const nlohmann::json& r = run.report;
    auto at = [&](const std::string& text) { return run.At(text); };
    const int key = at("Autopilot takes BlueKey"), use = at("Autopilot uses Console"), end = at("player is here 1");
    ASSERT_GE(key, 0);
    ASSERT_GT(use, key);
    ASSERT_GT(end, use);
    EXPECT_TRUE(r["watch"]["Door:PrDoorManager.IsActive"].get<bool>());
}

// Where a way between the halves crosses the wall at x = 8: the doorway is at z -1.5..1.5, the
// corridor round the north end at z 10.6..13, the sealed door at z -8.5..-5.5.
std::vector<float> Crossings(const std::vector<Vec3>& corners) {
    std::vector<float> zs;
    for (size_t i = 1; i < corners.size(); ++i) {
        const Vec3 a = corners[i - 1], b = corners[i];
        if ((a.x - 8) * (b.x - 8) < 0) zs.push_back(a.z + (b.z - a.z) * (8 - a.x) / (b.x - a.x));
    }
    return zs;
}

TEST(YardPlay, TheGuardWalksTheCorridorRoundTheLockedDoorAndTheDoorwayOnceItOpens) {
    Log::ClearCapture();
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Yard")) << world.scenes().lastError();
    world.RunFrames(2);
    NavigationSystem& nav = NavigationSystem::Of(world);
    ASSERT_TRUE(nav.hasMesh());
    GameObject* door = world.Find("Door");
    GameObject* guard = world.Find("Guard");
    GameObject* roof = world.Find("DoorRoof");
    ASSERT_TRUE(door && guard && roof);
    PrDoorManager* manager = door->GetComponent<PrDoorManager>();
    PrDoorManager* sealed = world.Find("SealedDoor")->GetComponent<PrDoorManager>();
    const Vec3 east = world.Find("GuardRoute/WP0")->transform().position();
    const Vec3 west = world.Find("GuardRoute/WP1")->transform().position();
    // The patrol alone: a player in sight would draw the guard off its route.
    std::vector<GameObject*> players;
    world.FindGameObjectsWithTag(tags::Player, players);
    ASSERT_FALSE(players.empty());
    for (GameObject* p : players) p->SetActive(false);

    EXPECT_EQ(manager->ActualColor, Color(0, 0, 0.8f, 0.8f));  // behind the console's blue key
    EXPECT_EQ(sealed->ActualColor, sealed->InactiveColor);
    EXPECT_EQ(sealed->ActualColor, Color(0.7f, 0.12f, 0.04f, 1));
    EXPECT_TRUE(roof->activeSelf());

    NavPath locked = nav.CalculatePath(east, west);
    ASSERT_TRUE(locked.complete());
    std::vector<float> zs = Crossings(locked.corners);
    ASSERT_EQ(zs.size(), 1u);
    EXPECT_GT(zs[0], 10.6f);

    // The guard's patrol takes it west the long way round.
    bool opened = false;
    Vec3 last = guard->transform().position();
    // Frames until the guard crosses the wall (at most 30 s); where it crossed.
    auto walkAcross = [&] {
        std::vector<float> at;
        for (int f = 0; f < 60 * 30 && at.empty(); ++f) {
            world.RunFrames(1);
            const Vec3 now = guard->transform().position();
            at = Crossings({last, now});
            last = now;
            opened |= manager->Action;
        }
        return at;
    };
    std::vector<float> walked = walkAcross();
    ASSERT_EQ(walked.size(), 1u) << "the guard never reached the west half";
    EXPECT_GT(walked[0], 10.6f);
    EXPECT_FALSE(opened);

    manager->SetActive();
    world.RunFrames(1);
    EXPECT_EQ(manager->ActualColor, manager->ActiveColor);
    EXPECT_TRUE(roof->activeSelf());  // until someone walks through
    NavPath open = nav.CalculatePath(east, west);
    ASSERT_TRUE(open.complete());
    zs = Crossings(open.corners);
    ASSERT_EQ(zs.size(), 1u);
    EXPECT_LT(std::abs(zs[0]), 1.5f);
    EXPECT_LT(open.Length(), locked.Length() - 10);

    // And back east through the doorway, which opens for it and lifts its roof.
    walked = walkAcross();
    ASSERT_EQ(walked.size(), 1u) << "the guard never came back east";
    EXPECT_LT(std::abs(walked[0]), 1.5f);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(roof->activeSelf());
}

}  // namespace
}  // namespace rescate::test
