// One frame of a whole mission: a generated level whose floor grows with the enemy count (the
// same enemies per square metre at every size), enemies in all three roles, four autopilot
// players and the projectiles both sides fire; every system on but drawing. Arguments: the
// enemy count and the threads the frame may use (0: every core).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "AllocCounter.h"
#include "character/PrTopDownCharInventory.h"
#include "enemies/PrEnemyAI.h"
#include "levels/MissionGenerator.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Jobs.h"
#include "platform/core/LibraryClock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "weapons/PrBullet.h"

namespace rescate::bench {
namespace {

// A fresh mission for every run: the game plays the same whatever the thread count, so every
// run of a size measures the very same frames, and only the threads differ.
std::unique_ptr<World> MakeMission(int enemies, std::string& error) {
    levels::MissionPlan plan;
    plan.enemies = enemies;
    nlohmann::json scene = levels::MissionScene(plan, error);
    if (scene.is_null()) return nullptr;
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("rescate-mission-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/Mission.json") << scene.dump();
    auto w = std::make_unique<World>();
    w->SetRunMode(true, true);
    w->assets().AddGeneratedRoot(dir);
    const bool loaded = w->scenes().LoadSceneFile("scenes/Mission.json", "Mission");
    std::filesystem::remove_all(dir);
    if (!loaded) {
        error = w->scenes().lastError();
        return nullptr;
    }
    // The four players (spawned in the first frames) hold out: every measured frame is the
    // fight, not a game over building its screen when a size's crowd overwhelms them.
    w->RunFrames(2);
    std::vector<PrTopDownCharInventory*> players;
    w->FindObjectsOfType(players);
    for (PrTopDownCharInventory* p : players) p->vitals.maxHealth = p->vitals.health = 1000000;
    // Warm up, five seconds: spawns, first paths, weapons drawn, the first fights, pools and
    // lists grown. Later frames would not do: a small crowd's fight is mostly over by then while
    // a big one's goes on, and the sizes would no longer compare.
    w->RunFrames(298);
    return w;
}

void BM_MissionFrame(benchmark::State& state) {
    Log::SetEcho(false);
    const int enemies = static_cast<int>(state.range(0));
    Jobs::SetThreads(static_cast<int>(state.range(1)));
    std::string error;
    std::unique_ptr<World> mission = MakeMission(enemies, error);
    if (!mission) {
        state.SkipWithError(("mission: " + error).c_str());
        return;
    }
    World& w = *mission;
    LibraryClock::Reset();
    LibraryClock::Enable(true);
    const bool trace = AllocTraceWanted();
    if (trace) AllocTraceStart();
    const uint64_t before = AllocCount();
    double wallNs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.Step(1.0f / 60);
        wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    const double frames = static_cast<double>(state.iterations());
    LibraryClock::Enable(false);
    state.counters["allocs_per_frame"] = static_cast<double>(AllocCount() - before) / frames;
    if (trace) AllocTraceReport(("BM_MissionFrame/" + std::to_string(enemies)).c_str());
    // Library times are summed over threads; with one thread they split the frame's wall time.
    const double bullet = LibraryClock::Nanos(LibraryClock::Bullet) / frames / 1e6;
    const double detour = LibraryClock::Nanos(LibraryClock::Detour) / frames / 1e6;
    const double frameMs = wallNs / frames / 1e6;
    // Bullet's step and re-filing stay on the main thread whatever the thread count.
    const double serial = LibraryClock::Nanos(LibraryClock::BulletSerial) / frames / 1e6;
    state.counters["bullet_ms"] = bullet;
    state.counters["detour_ms"] = detour;
    state.counters["bullet_serial_ms"] = serial;
    if (Jobs::threads() == 1) {
        // Over several threads the libraries' time no longer splits the wall time.
        const double own = frameMs - bullet - detour;
        state.counters["own_ms"] = own;
        state.counters["own_per_lib"] = own / std::max(1e-9, bullet + detour);
        // Our own code's cost per soldier: flat from one size to the next when it scales.
        state.counters["own_us_per_enemy"] = own * 1000 / enemies;
        // The best every core could do beside that serial part, were all the rest spread
        // perfectly: the floor under all cores ÷ one thread.
        const double share = serial / std::max(1e-9, frameMs);
        state.counters["all_cores_floor"] = share + (1 - share) / Jobs::cores();
    }
    std::vector<PrEnemyAI*> ais;
    w.FindObjectsOfType(ais);
    std::vector<PrBullet*> shots;
    w.FindObjectsOfType(shots);
    int alive = 0;
    for (PrEnemyAI* a : ais) alive += a->dead ? 0 : 1;
    state.counters["ais_alive"] = alive;
    state.counters["shots_in_flight"] = static_cast<double>(shots.size());
    state.counters["threads"] = Jobs::threads();
    // Where the frame went, by part, over the frames measured (the profile keeps the last 120).
    const FrameProfile& prof = w.profile();
    const int kept = std::min(static_cast<int>(state.iterations()), FrameProfile::kHistory);
    for (int i = 0; i < prof.sectionCount(); ++i) {
        double sum = 0;
        for (int f = 0; f < kept; ++f) sum += prof.Ms(i, f);
        if (sum / kept >= 0.05) state.counters["ms_" + prof.name(i)] = sum / kept;
    }
    state.SetItemsProcessed(state.iterations() * enemies);
}
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"enemies", "threads"})
    ->ArgsProduct({{250, 500, 1000, 2000}, {1}})
    ->Args({2000, 2})
    ->Args({2000, 4})
    ->Args({2000, 8})
    ->ArgsProduct({{250, 500, 1000, 2000}, {0}})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench
