#pragma once
// A world with a navigation mesh over a small walled level, and agents placed on it.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate::test {

// A 20 x 20 m floor with a wall across x = 0 from z = -10 to z = 6: the way from west to
// east goes round its north end, through a 4 m gap.
inline NavGeometry WallLevel() {
    NavGeometry g;
    g.AddQuad(-10, -10, 10, 10, 0);
    g.AddBox({0, 1, -2}, {0.25f, 1, 8});
    return g;
}

class NavWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        nav.SetCacheDir("");
        ASSERT_TRUE(nav.Build(WallLevel(), NavSettings{}, "Walls")) << nav.lastError();
    }
    NavMeshAgent* Agent(const Vec3& at, const char* name = "Agent") {
        GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    NavMeshObstacle* Door(const Vec3& at, const Vec3& size, bool carving) {
        GameObject* go = world.CreateObject("Door");
        go->transform().SetPosition(at);
        auto* o = go->AddComponent<NavMeshObstacle>();
        o->size = size;
        o->carving = carving;
        return o;
    }
    // Frames until the agent is within `near` metres of its path end, or `limit` frames.
    int WalkUntilArrived(NavMeshAgent& a, int limit, float near = 0.1f) {
        for (int f = 0; f < limit; ++f) {
            if (a.hasPath() && a.remainingDistance() < near) return f;
            world.Step(1.0f / 60);
        }
        return limit;
    }

    World world;
    NavigationSystem& nav = NavigationSystem::Of(world);
};

}  // namespace rescate::test
