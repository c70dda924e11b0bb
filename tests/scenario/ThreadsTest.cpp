// The frame spread over the cores plays the same game with any number of threads, and a steady
// frame of a big mission asks the heap for nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "enemies/PrEnemyAI.h"
#include "levels/MissionGenerator.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "rescate/Report.h"
#include "support/CountingNew.h"

namespace rescate::test {
namespace {

// A generated mission of 300 enemies on 121 x 121 m, four autopilot players, written where the
// world's assets find it.
class MissionRun {
public:
    MissionRun(int threads, uint64_t seed) {
        Jobs::SetThreads(threads);
        std::string error;
        levels::MissionPlan plan;
        plan.enemies = 300;
        const nlohmann::json scene = levels::MissionScene(plan, error);
        EXPECT_TRUE(error.empty()) << error;
        dir_ = (std::filesystem::temp_directory_path() / ("rescate-threads-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir_ + "/scenes");
        std::ofstream(dir_ + "/scenes/Mission.json") << scene.dump();
        world = std::make_unique<World>(WorldOptions{"", seed});
        world->SetRunMode(true, true);
        world->assets().AddGeneratedRoot(dir_);
        loaded = world->scenes().LoadSceneFile("scenes/Mission.json", "Mission");
        EXPECT_TRUE(loaded) << world->scenes().lastError();
    }
    ~MissionRun() {
        world.reset();
        std::filesystem::remove_all(dir_);
        Jobs::SetThreads(0);
    }
    // Enemies that have left their patrol: they saw, heard or fought someone.
    int Engaged() const {
        std::vector<PrEnemyAI*> ais;
        world->FindObjectsOfType(ais);
        int n = 0;
        for (PrEnemyAI* a : ais) n += a->actualState != PrEnemyAI::Patrol ? 1 : 0;
        return n;
    }

    std::unique_ptr<World> world;
    bool loaded = false;

private:
    std::string dir_;
};

// One seeded run in a process of its own (this test program, running the child test below), so
// nothing an earlier world of this process left behind can make the runs agree or differ.
// "HASH ENGAGED".
std::string RunInChild(const std::string& what, int threads) {
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("rescate-threads-" + std::to_string(::getpid()) + "-" + what + std::to_string(threads)))
                                .string();
    const std::string cmd = "RESCATE_THREADS_RUN=" + what + " RESCATE_THREADS_COUNT=" + std::to_string(threads) +
                            " RESCATE_THREADS_OUT=" + out + " " + self +
                            " --gtest_also_run_disabled_tests --gtest_filter=Threads.DISABLED_OneRun > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    std::filesystem::remove(out);
    return line;
}

}  // namespace

// The body of one child run: the Arena (seed 7, 1800 frames) or the mission (600 frames).
TEST(Threads, DISABLED_OneRun) {
    const char* what = std::getenv("RESCATE_THREADS_RUN");
    const char* count = std::getenv("RESCATE_THREADS_COUNT");
    const char* out = std::getenv("RESCATE_THREADS_OUT");
    ASSERT_TRUE(what && count && out);
    Log::SetEcho(false);
    const int threads = std::atoi(count);
    uint64_t hash = 0;
    int engaged = 0;
    if (std::string(what) == "arena") {
        Jobs::SetThreads(threads);
        World world({"", 7});
        world.SetRunMode(true, true);
        ASSERT_TRUE(world.scenes().LoadSceneNow("Arena")) << world.scenes().lastError();
        world.RunFrames(1800);
        hash = StateHash(world);
    } else {
        MissionRun run(threads, 3);
        ASSERT_TRUE(run.loaded);
        run.world->RunFrames(600);
        hash = StateHash(*run.world);
        engaged = run.Engaged();
    }
    std::ofstream(out) << std::hex << hash << std::dec << " " << engaged << "\n";
}

TEST(Threads, ArenaPlaysTheSameWithOneTwoAndFifteenThreads) {
    const std::string one = RunInChild("arena", 1);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(RunInChild("arena", 2), one);
    EXPECT_EQ(RunInChild("arena", 15), one);
}

TEST(Threads, MissionPlaysTheSameWithOneTwoAndFifteenThreads) {
    const std::string one = RunInChild("mission", 1);
    ASSERT_FALSE(one.empty());
    // The players met enemies: sensing, chasing and shooting ran, not only patrols.
    EXPECT_NE(one.substr(one.find(' ') + 1), "0") << one;
    EXPECT_EQ(RunInChild("mission", 2), one);
    EXPECT_EQ(RunInChild("mission", 15), one);
}

TEST(Threads, SteadyMissionFrameAllocatesNothing) {
    Log::SetEcho(false);
    MissionRun run(0, 5);
    ASSERT_TRUE(run.loaded);
    run.world->RunFrames(600);  // spawns, first paths, weapons drawn, lists grown
    StartCountingAllocations();
    run.world->RunFrames(120);
    EXPECT_EQ(StopCountingAllocations(), 0);
}

}  // namespace rescate::test
