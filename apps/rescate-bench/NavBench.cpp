// Navigation: our agents against a bare dtCrowd on the same mesh, and the mesh build.
#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/navigation/NavCrowdConfig.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate::bench {
namespace {

// Times agents walking from goal to goal through the navigation system, the same walk on a bare
// dtCrowd, and the building of a navmesh. MakeWalk picks starts and goals on a mesh that is built
// once and shared. AgentRun and the bare crowd then follow them with the same goal order and the
// same staggered arrival checks, so their times can be compared. Both run kWarmSteps untimed steps
// before the measured loop. The build benchmark stands apart and has its own, larger level.
constexpr float kStep = 1.0f / 60;
constexpr int kWarmSteps = 120;

// 100 x 100 m with 48 pillars and 8 free-standing walls (no choke points, so the crowd's
// density grows with the agent count but no doorway jams).
NavGeometry AgentLevel() {
    NavGeometry g;
    g.AddQuad(-50, -50, 50, 50, 0);
    for (int i = 0; i < 48; ++i) {
        // Columns run from x -42 to 42 and rows from z -42 to 28: pillar 47 stands at (42, 28).
        // Box sizes are half extents, so centre 1 and half height 1 reach from the floor to 2 m.
        const float x = -42.0f + 12.0f * static_cast<float>(i % 8);
        const float z = -42.0f + 14.0f * static_cast<float>(i / 8);
        g.AddBox({x, 1, z}, {1, 1, 1});
    }
    for (float s : {-1.0f, 1.0f}) {
        g.AddBox({s * 25, 1, -20}, {0.25f, 1, 4});
        g.AddBox({s * 25, 1, 20}, {0.25f, 1, 4});
        g.AddBox({-20, 1, s * 31}, {4, 1, 0.25f});
        g.AddBox({20, 1, s * 31}, {4, 1, 0.25f});
    }
    return g;
}

// A mission: 120 x 120 m, rooms of walls, crates, a raised platform with a ramp.
NavGeometry MissionLevel() {
    NavGeometry g;
    g.AddQuad(-60, -60, 60, 60, 0);
    Random r(7);
    for (int room = 0; room < 36; ++room) {
        const float cx = -50.0f + 20.0f * static_cast<float>(room % 6);
        const float cz = -50.0f + 20.0f * static_cast<float>(room / 6);
        // Two walls 3 m high and 10 m long meet at the corner (cx - 8, cz - 8), and the other two
        // sides stay open. For room 0, centred on (-50, -50), that corner is (-58, -58).
        g.AddBox({cx - 8, 1.5f, cz - 3}, {0.2f, 1.5f, 5});
        g.AddBox({cx - 3, 1.5f, cz - 8}, {5, 1.5f, 0.2f});
        for (int c = 0; c < 6; ++c)
            g.AddBox(math::TRS({cx + r.Range(-6.0f, 6.0f), 0.5f, cz + r.Range(-6.0f, 6.0f)},
                               math::Euler(0, r.Range(0.0f, 90.0f), 0), math::One),
                     {0.5f, 0.5f, 0.5f});
    }
    g.AddBox({0, 1, 0}, {6, 1, 6});
    // The ramp's upper edge lies on the platform's edge at z = -6 and height 2, and it falls 2 m
    // over 8 m, about 14 degrees. If the platform moves, these points must move with it.
    g.AddTriangle({-6, 2, -6}, {-6, 0, -14}, {6, 0, -14});
    g.AddTriangle({-6, 2, -6}, {6, 0, -14}, {6, 2, -6});
    return g;
}

// Built on the first call and kept until the program ends. Callers reach it during their setup, so
// the build stays out of the timed loops.
const NavMesh& SharedMesh() {
    static std::unique_ptr<NavMesh> mesh = [] {
        std::string error;
        auto m = NavMesh::Build(AgentLevel(), NavSettings{}, error);
        if (!m) Log::Error("bench level: " + error);
        return m;
    }();
    return *mesh;
}

struct Walk {
    std::vector<Vec3> starts, goals;
};

// Starts and goals on the mesh, the same for both crowds.
Walk MakeWalk(int n, uint64_t seed) {
    const NavMesh& mesh = SharedMesh();
    Random r(seed);
    Walk w;
    auto pick = [&] {
        // The search box reaches only 0.2 m sideways, so a point well inside a pillar is drawn
        // again instead of being pulled to its edge. The loop has no other way out: the level must
        // have walkable ground in the square being sampled.
        for (;;) {
            Vec3 p{r.Range(-48.0f, 48.0f), 0, r.Range(-48.0f, 48.0f)}, on;
            NavPolyRef ref = 0;
            if (mesh.Nearest(p, Vec3(0.2f, 1, 0.2f), on, ref)) return on;
        }
    };
    for (int i = 0; i < n; ++i) w.starts.push_back(pick());
    // Eight goals for each agent, who takes i, i + n, i + 2n and so on. With 50 agents, agent 3
    // goes through 3, 53, up to 353, and then 403 % 400 brings it back to 3.
    for (int i = 0; i < n * 8; ++i) w.goals.push_back(pick());
    return w;
}

// `n` agents on one level, each walking from goal to goal.
struct AgentRun {
    World world;
    NavigationSystem& nav = NavigationSystem::Of(world);
    Walk walk;
    std::vector<NavMeshAgent*> agents;
    std::vector<size_t> next;
    int step = 0;

    bool Start(int n) {
        walk = MakeWalk(n, 11);
        nav.SetCacheDir("");
        if (!nav.Build(AgentLevel(), NavSettings{}, "bench")) return false;
        next.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            GameObject* go = world.CreateObject("Agent");
            go->transform().SetPosition(walk.starts[static_cast<size_t>(i)]);
            agents.push_back(go->AddComponent<NavMeshAgent>());
            next[static_cast<size_t>(i)] = static_cast<size_t>(i);
            agents.back()->SetDestination(walk.goals[next[static_cast<size_t>(i)]]);
        }
        return true;
    }
    // Spreads the arrival checks over one simulated second: with 200 agents, step 0 looks at
    // agents 0, 60, 120 and 180, and step 1 at 1, 61, 121 and 181. With 50 agents, steps 50 to 59
    // of each round look at none.
    void Tick() {
        const size_t n = agents.size();
        // A sixtieth of the agents look at their goal each step; arrived ones walk on.
        for (size_t i = static_cast<size_t>(step % 60); i < n; i += 60) {
            if (agents[i]->remainingDistance() < 1.0f) {
                next[i] = (next[i] + n) % walk.goals.size();
                agents[i]->SetDestination(walk.goals[next[i]]);
            }
        }
        nav.Step(kStep);
        ++step;
    }
};

void BM_NavAgents(benchmark::State& state) {
    Log::SetEcho(false);
    const int n = static_cast<int>(state.range(0));
    AgentRun run;
    if (!run.Start(n)) {
        state.SkipWithError("no mesh");
        return;
    }
    for (int i = 0; i < kWarmSteps; ++i) run.Tick();
    for (auto _ : state) run.Tick();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NavAgents)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// Levels of 200 agents each, stepped one after the other: more agents at the density of
// BM_NavAgents/200, which tells the cost of crowd size from the cost of crowd density.
void BM_NavAgentsLevels(benchmark::State& state) {
    Log::SetEcho(false);
    const int levels = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<AgentRun>> runs;
    for (int l = 0; l < levels; ++l) {
        // An AgentRun holds a reference into its own world, so it must not move; the pointer keeps
        // its address fixed while the vector grows.
        runs.push_back(std::make_unique<AgentRun>());
        if (!runs.back()->Start(200)) {
            state.SkipWithError("no mesh");
            return;
        }
    }
    for (int i = 0; i < kWarmSteps; ++i)
        for (auto& r : runs) r->Tick();
    for (auto _ : state)
        for (auto& r : runs) r->Tick();
    state.SetItemsProcessed(state.iterations() * levels * 200);
}
BENCHMARK(BM_NavAgentsLevels)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_DetourCrowdRaw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Walk walk = MakeWalk(n, 11);
    const NavMesh& mesh = SharedMesh();
    const NavSettings s;
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(std::max(64, n * 2), s.agentRadius, mesh.detour());
    ConfigureCrowd(*crowd);
    const dtCrowdAgentParams ap = CrowdAgentParams(0.5f, 2.0f, 3.5f, 8.0f);
    std::vector<size_t> next(static_cast<size_t>(n));
    const float ext[3] = {2, 2, 2};
    auto request = [&](int idx, const Vec3& goal) {
        float p[3] = {goal.x, goal.y, goal.z}, on[3];
        dtPolyRef ref = 0;
        crowd->getNavMeshQuery()->findNearestPoly(p, ext, crowd->getFilter(0), &ref, on);
        crowd->requestMoveTarget(idx, ref, on);
    };
    for (int i = 0; i < n; ++i) {
        const Vec3& p = walk.starts[static_cast<size_t>(i)];
        float pos[3] = {p.x, p.y, p.z};
        // The returned index is not kept. A new crowd fills its slots from the lowest up, so agent
        // i gets index i, which request and tick depend on.
        crowd->addAgent(pos, &ap);
        next[static_cast<size_t>(i)] = static_cast<size_t>(i);
        request(i, walk.goals[next[static_cast<size_t>(i)]]);
    }
    int step = 0;
    auto tick = [&] {
        for (int i = step % 60; i < n; i += 60) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            if (dtVdist2D(ag->npos, ag->targetPos) < 1.0f) {
                size_t& k = next[static_cast<size_t>(i)];
                k = (k + static_cast<size_t>(n)) % walk.goals.size();
                request(i, walk.goals[k]);
            }
        }
        crowd->update(kStep, nullptr);
        ++step;
    };
    for (int i = 0; i < kWarmSteps; ++i) tick();
    for (auto _ : state) tick();
    state.SetItemsProcessed(state.iterations() * n);
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_DetourCrowdRaw)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_NavmeshBuild(benchmark::State& state) {
    // Made once outside the loop, so the time covers the build and the release of the mesh at the
    // end of each pass.
    const NavGeometry level = MissionLevel();
    std::string error;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(level, NavSettings{}, error);
        if (!mesh) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["triangles"] = static_cast<double>(level.triangleCount());
}
BENCHMARK(BM_NavmeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench
