// The crowd as the game meets it: agents on objects in a world, stepped at 60 frames a second,
// passing each other, queueing through a doorway, standing at their goals and going round a
// door shut in their way.
#include <algorithm>
#include <cmath>
#include <vector>

#include "navigation/NavFixture.h"

namespace rescate::test {
namespace {

constexpr float kFrame = 1.0f / 60;
// The mesh follows the walls' margin to within about a voxel (1/6 m): its outline cuts the
// rounded margin at wall corners, so a body may brush a corner by that much.
constexpr float kMeshSlack = 0.15f;

// A wall as the agents meet it: a box seen from above.
struct Footprint {
    float minX, minZ, maxX, maxZ;
};

// How far a point lies from a footprint across the floor (0 inside it).
float DistanceTo(const Footprint& f, const Vec3& p) {
    const float dx = std::max({f.minX - p.x, 0.0f, p.x - f.maxX});
    const float dz = std::max({f.minZ - p.z, 0.0f, p.z - f.maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

float Across(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A floor, and walls that are also kept as footprints for the checks.
struct Level {
    NavGeometry geometry;
    std::vector<Footprint> walls;

    Level(float minX, float minZ, float maxX, float maxZ) { geometry.AddQuad(minX, minZ, maxX, maxZ, 0); }
    Level& Wall(const Footprint& f) {
        geometry.AddBox({(f.minX + f.maxX) / 2, 1, (f.minZ + f.maxZ) / 2}, {(f.maxX - f.minX) / 2, 1, (f.maxZ - f.minZ) / 2});
        walls.push_back(f);
        return *this;
    }
};

class CrowdBehaviour : public NavWorld {
protected:
    void SetUp() override {
        Log::ClearCapture();
        nav.SetCacheDir("");
    }
    void Build(const Level& level) { ASSERT_TRUE(nav.Build(level.geometry, NavSettings{}, "Crowd")) << nav.lastError(); }
};

TEST_F(CrowdBehaviour, TwoAgentsMeetingHeadOnInACorridorPassWithoutTouching) {
    // A 4 m wide corridor: room for two bodies side by side.
    Build(Level(-10, -2, 10, 2));
    struct Case {
        const char* name;
        float offset;  // how far the two lines of walk lie apart across the corridor
        float speedB;
    } cases[] = {
        {"on one line", 0, 3.5f},
        {"a little apart", 0.3f, 3.5f},
        {"one slower", 0, 2.0f},
    };
    for (const Case& c : cases) {
        NavMeshAgent* a = Agent({-7, 0, c.offset / 2}, "A");
        NavMeshAgent* b = Agent({7, 0, -c.offset / 2}, "B");
        b->speed = c.speedB;
        const Vec3 goalA{7, 0, c.offset / 2}, goalB{-7, 0, -c.offset / 2};
        ASSERT_TRUE(a->SetDestination(goalA));
        ASSERT_TRUE(b->SetDestination(goalB));
        float closest = 1e9f;
        int f = 0;
        for (; f < 600; ++f) {
            world.Step(kFrame);
            closest = std::min(closest, Across(a->transform().position(), b->transform().position()));
            if (a->remainingDistance() < 0.1f && b->remainingDistance() < 0.1f) break;
        }
        EXPECT_GE(closest, a->radius + b->radius - 0.05f) << c.name;
        EXPECT_LT(Across(a->transform().position(), goalA), 0.15f) << c.name;
        EXPECT_LT(Across(b->transform().position(), goalB), 0.15f) << c.name;
        world.DestroyImmediate(&a->gameObject());
        world.DestroyImmediate(&b->gameObject());
    }
}

TEST_F(CrowdBehaviour, AQueueGetsThroughADoorwayOneAgentWide) {
    // A wall across x = 0 with a 1.4 m gap at its middle: one body of 1 m at a time.
    const Footprint north{-0.25f, 0.7f, 0.25f, 8}, south{-0.25f, -8, 0.25f, -0.7f};
    Level level(-8, -8, 8, 8);
    level.Wall(north).Wall(south);
    Build(level);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        // Two ranks of four west of the wall, each with its own place east of it.
        const float rank = 1.5f * static_cast<float>(i / 4), file = -2.25f + 1.5f * static_cast<float>(i % 4);
        agents.push_back(Agent({-3.0f - rank, 0, file}));
        ASSERT_TRUE(agents.back()->SetDestination({3.0f + rank, 0, file}));
        ASSERT_EQ(agents.back()->pathStatus(), NavPathStatus::Complete);
    }
    float nearestWall = 1e9f;
    int f = 0;
    auto through = [&] {
        return std::all_of(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->transform().position().x > 0.75f; });
    };
    for (; f < 600 && !through(); ++f) {
        world.Step(kFrame);
        for (NavMeshAgent* a : agents)
            for (const Footprint& w : level.walls) nearestWall = std::min(nearestWall, DistanceTo(w, a->transform().position()));
    }
    EXPECT_TRUE(through()) << "not all through in 10 s";
    EXPECT_GE(nearestWall, agents[0]->radius - kMeshSlack);
}

TEST_F(CrowdBehaviour, AgentsStandStillAtTheirGoals) {
    // An open floor with a wall along its north side.
    Level level(-10, -10, 10, 10);
    level.Wall({-10, 6, 10, 6.5f});
    Build(level);
    struct Case {
        const char* name;
        std::vector<Vec3> starts, goals;
        float near;    // metres from the goal counted as arrived
        int settle;    // frames after arrival before they must stand still
    } cases[] = {
        {"alone", {{-6, 0, 0}}, {{4, 0, 1}}, 0.05f, 60},
        {"alone, a short step", {{0, 0, 0}}, {{0.4f, 0, 0.2f}}, 0.05f, 60},
        // Places 2.5 m apart: beyond the 2 m within which agents push away from each other.
        {"side by side", {{-6, 0, -1.5f}, {-6, 0, 1.5f}}, {{4, 0, -1.25f}, {4, 0, 1.25f}}, 0.05f, 60},
        {"from opposite sides", {{-6, 0, 0}, {6, 0, 0}}, {{-1.25f, 0, 0}, {1.25f, 0, 0}}, 0.05f, 60},
        // Asked for a point on the wall: the goal is the mesh's edge, a body's width from it.
        {"against a wall", {{-2, 0, 0}}, {{2, 0, 6}}, 0.05f, 60},
        {"in a corner", {{-5, 0, 0}}, {{-9.9f, 0, 5.9f}}, 0.05f, 60},
        // Places 1.2 m apart: the push holds them some 0.2 m short, and they ease apart to rest
        // over a few seconds.
        {"side by side, close", {{-6, 0, -1}, {-6, 0, 1}}, {{4, 0, -0.6f}, {4, 0, 0.6f}}, 0.3f, 210},
    };
    for (const Case& c : cases) {
        std::vector<NavMeshAgent*> agents;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            agents.push_back(Agent(c.starts[i]));
            ASSERT_TRUE(agents.back()->SetDestination(c.goals[i]));
        }
        auto arrived = [&] {
            return std::all_of(agents.begin(), agents.end(), [&](NavMeshAgent* a) { return a->remainingDistance() < c.near; });
        };
        int f = 0;
        for (; f < 600 && !arrived(); ++f) world.Step(kFrame);
        ASSERT_TRUE(arrived()) << c.name;
        // From arrival on, an agent may only creep on the way it was going; then it stands.
        std::vector<Vec3> before(agents.size()), last(agents.size(), Vec3(0));
        float step = 0, speed = 0, remaining = 0;
        bool reversed = false;
        for (int k = 0; k < c.settle + 120; ++k) {
            for (size_t i = 0; i < agents.size(); ++i) before[i] = agents[i]->transform().position();
            world.Step(kFrame);
            for (size_t i = 0; i < agents.size(); ++i) {
                const Vec3 moved = agents[i]->transform().position() - before[i];
                reversed = reversed || glm::dot(moved, last[i]) < -1e-12f;
                last[i] = moved;
                remaining = std::max(remaining, agents[i]->remainingDistance());
                if (k < c.settle) continue;
                step = std::max(step, glm::length(moved));
                speed = std::max(speed, glm::length(agents[i]->velocity()));
            }
        }
        EXPECT_FALSE(reversed) << c.name;
        EXPECT_LT(step, 1e-4f) << c.name;
        EXPECT_LT(speed, 1e-3f) << c.name;
        EXPECT_LT(remaining, c.near) << c.name;
        for (NavMeshAgent* a : agents) {
            EXPECT_TRUE(a->hasPath()) << c.name;
            world.DestroyImmediate(&a->gameObject());
        }
    }
}

TEST_F(CrowdBehaviour, ADoorShutAcrossThePathSendsTheAgentTheOtherWayOrStopsItShort) {
    struct Case {
        const char* name;
        bool southGap;  // a second way, round the wall's south end
        int shutAfter;  // frames of walking before the door shuts
        float from;     // at least this far from the door then, metres
        float to;       // and no farther
    } cases[] = {
        {"another way, shut early", true, 30, 3, 5},
        // Just outside the cut (the door widened by the agent's radius).
        {"another way, shut on the doorstep", true, 95, 0.5f, 1},
        {"no other way, shut early", false, 30, 3, 5},
        {"no other way, shut on the doorstep", false, 95, 0.5f, 1},
    };
    for (const Case& c : cases) {
        // A wall across x = 0 with a 4 m doorway at its north end (and a gap at its south end).
        Level level(-10, -10, 10, 10);
        level.Wall({-0.25f, c.southGap ? -6.0f : -10.0f, 0.25f, 6});
        Build(level);
        const Footprint doorway{-0.2f, 6, 0.2f, 10};
        NavMeshObstacle* door = Door({0, 1, 8}, {0.4f, 2, 4}, false);
        NavMeshAgent* a = Agent({-5, 0, 4});
        const Vec3 goal{5, 0, 4};
        ASSERT_TRUE(a->SetDestination(goal));
        ASSERT_EQ(a->pathStatus(), NavPathStatus::Complete);
        std::vector<Vec3> corners;
        a->GetPathCorners(corners);
        ASSERT_TRUE(std::any_of(corners.begin(), corners.end(), [](const Vec3& p) { return p.z > 6; }))
            << c.name << ": the short way is through the doorway";
        world.RunFrames(c.shutAfter);
        const float shutAt = DistanceTo(doorway, a->transform().position());
        ASSERT_TRUE(shutAt > c.from && shutAt < c.to) << c.name << ": " << shutAt << " m from the door";
        door->carving = true;
        float nearestDoor = 1e9f, southmost = 1e9f, eastmost = -1e9f;
        int f = 0;
        for (; f < 600; ++f) {
            world.Step(kFrame);
            const Vec3 p = a->transform().position();
            nearestDoor = std::min(nearestDoor, DistanceTo(doorway, p));
            southmost = std::min(southmost, p.z);
            if (p.z > 0) eastmost = std::max(eastmost, p.x);
            if (c.southGap && a->pathStatus() == NavPathStatus::Complete && a->remainingDistance() < 0.05f) break;
        }
        EXPECT_TRUE(door->carved()) << c.name;
        EXPECT_GE(nearestDoor, a->radius - kMeshSlack) << c.name;
        if (c.southGap) {
            EXPECT_LT(f, 600) << c.name;
            EXPECT_LT(southmost, -6.0f) << c.name << ": round the south end";
            EXPECT_LT(Across(a->transform().position(), goal), 0.1f) << c.name;
        } else {
            // Stopped short before the door, at the end of what it can reach, still asking for
            // the far side.
            EXPECT_LT(eastmost, -0.5f) << c.name;
            EXPECT_LT(a->remainingDistance(), 0.05f) << c.name;
            EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial) << c.name;
            EXPECT_LT(glm::length(a->velocity()), 1e-3f) << c.name;
        }
        world.DestroyImmediate(&a->gameObject());
        world.DestroyImmediate(&door->gameObject());
    }
}

}  // namespace
}  // namespace rescate::test
