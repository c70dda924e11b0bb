// A horde of enemies patrolling their routes and perceiving four players in a mission-sized
// level: one frame of their logic, physics and navigation.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocCounter.h"
#include "enemies/PrEnemyAI.h"
#include "enemies/PrWaypointsRoute.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rescate::bench {
namespace {

// 120 x 120 m with 36 rooms of two walls each, on the navigation mesh and as sight blockers;
// `scale` times as wide and deep with scale x scale times the rooms.
void BuildMission(World& world, int scale = 1) {
    NavGeometry g;
    const float half = 60.0f * static_cast<float>(scale);
    g.AddQuad(-half, -half, half, half, 0);
    auto wall = [&](const Vec3& c, const Vec3& half) {
        g.AddBox(c, half);
        GameObject* go = world.CreateObject("Wall");
        go->SetLayer(14);
        go->transform().SetPosition(c);
        go->AddComponent<BoxCollider>()->SetSize(half * 2.0f);
    };
    const int perSide = 6 * scale;
    for (int room = 0; room < perSide * perSide; ++room) {
        const float cx = -half + 10.0f + 20.0f * static_cast<float>(room % perSide);
        const float cz = -half + 10.0f + 20.0f * static_cast<float>(room / perSide);
        wall({cx - 8, 1.5f, cz - 3}, {0.2f, 1.5f, 5});
        wall({cx - 3, 1.5f, cz - 8}, {5, 1.5f, 0.2f});
    }
    NavigationSystem& nav = NavigationSystem::Of(world);
    nav.SetCacheDir("");
    if (!nav.Build(g, NavSettings{}, "Mission")) Log::Error("bench level: " + nav.lastError());
}

// `n` enemies and four players on a level `scale` times as wide and deep.
void RunHorde(benchmark::State& state, int n, int scale) {
    Log::SetEcho(false);
    Jobs::SetThreads(1);  // the one-core cost; BM_MissionFrame measures the spread over cores
    World world;
    BuildMission(world, scale);
    const float s = static_cast<float>(scale);
    const Vec3 players[4] = {{-30 * s, 0, -30 * s}, {30 * s, 0, -30 * s}, {-30 * s, 0, 30 * s}, {30 * s, 0, 30 * s}};
    for (const Vec3& p : players) {
        GameObject* go = world.CreateObject("Player");
        go->SetTag(Name("Player"));
        go->SetLayer(8);
        go->transform().SetPosition(p);
        go->AddComponent<CapsuleCollider>()->SetCenter(Vec3(0, 0.9f, 0));
    }
    Random place(11);
    for (int i = 0; i < n; ++i) {
        // Each enemy walks a small triangle of its own somewhere in the level.
        const float cx = place.Range(-55.0f * s, 60.0f * s - 10.0f);
        const float cz = place.Range(-55.0f * s, 60.0f * s - 10.0f);
        GameObject* route = world.CreateObject("Route");
        auto* r = route->AddComponent<PrWaypointsRoute>();
        r->timeToWait = 1;
        const Vec3 pts[3] = {{cx, 0, cz}, {cx + 4, 0, cz}, {cx + 2, 0, cz + 4}};
        for (const Vec3& p : pts) {
            GameObject* wp = world.CreateObject("WP", route);
            wp->transform().SetPosition(p);
            r->waypoints.emplace_back(wp);
        }
        GameObject* go = world.CreateObject("Enemy");
        go->SetTag(Name("Enemy"));
        go->SetLayer(9);
        go->transform().SetPosition(pts[0]);
        go->AddComponent<CapsuleCollider>()->SetCenter(Vec3(0, 0.9f, 0));
        go->AddComponent<Rigidbody>()->SetKinematic(true);
        go->AddComponent<NavMeshAgent>()->radius = 0.4f;
        auto* ai = go->AddComponent<PrEnemyAI>();
        ai->waypointRoute = r;
        ai->useRootmotion = false;
    }
    for (int i = 0; i < 900; ++i) world.Step(1.0f / 60);  // warm up: starts, paths, list growth
    const uint64_t before = AllocCount();
    for (auto _ : state) world.Step(1.0f / 60);
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_EnemyHorde(benchmark::State& state) { RunHorde(state, static_cast<int>(state.range(0)), 1); }
BENCHMARK(BM_EnemyHorde)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The same density at every size: /k is k times the enemies on k times the floor, so a frame
// should cost k times as much.
void BM_EnemyHordeSpread(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int scale = k == 4 ? 2 : k == 16 ? 4 : 1;
    RunHorde(state, 100 * scale * scale, scale);
}
BENCHMARK(BM_EnemyHordeSpread)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench
