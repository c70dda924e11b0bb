/*
 * Drives single agents and small groups over the fixture's walled floor and checks what game code
 * relies on: paths, remaining distance, stopping, turning, doors and repeatable results. A test
 * places an agent, gives it a destination, which yields a path and its status at once, and then
 * steps the world, which is when agents move and doors are carved. Changes to a door's carving
 * therefore need a step before paths are asked for again. The wall leaves a single way from west
 * to east, the gap at its north end, and several tests depend on that.
 */
#include <cmath>

#include "navigation/NavFixture.h"

namespace rescate::test {
namespace {

using Agents = NavWorld;

TEST_F(Agents, WalksAroundTheWallAndItsRemainingDistanceFallsToZero) {
    NavMeshAgent* a = Agent({-5, 0, 0});
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    const float start = a->remainingDistance();
    // The straight line is 10 m. Even a path touching the wall's end at z = 6 would take 2 *
    // sqrt(25 + 36) = 15.6 m, so 16 also asks for some clearance around the corner.
    EXPECT_GT(start, 16.0f);  // round the wall, not through it
    float last = start;
    bool fell = true;
    for (int f = 0; f < 600 && a->remainingDistance() > 0.05f; ++f) {
        world.Step(1.0f / 60);
        const Vec3 p = a->transform().position();
        // The wall is 0.5 m thick, so within 0.25 m of x = 0 the agent has to be north of its end.
        if (std::fabs(p.x) < 0.25f) {
            EXPECT_GT(p.z, 6.0f) << "walked through the wall at frame " << f;
        }
        // Each frame is compared with the one before, and a rise of up to 5 cm is let through.
        fell = fell && a->remainingDistance() <= last + 0.05f;
        last = a->remainingDistance();
    }
    EXPECT_TRUE(fell);
    EXPECT_LT(a->remainingDistance(), 0.05f);
    EXPECT_LT(glm::distance(a->transform().position(), Vec3(5, 0, 0)), 0.2f);
    EXPECT_EQ(a->destination(), Vec3(5, 0, 0));
}

TEST_F(Agents, ChasingAMovingTargetKeepsTheShortestPath) {
    NavMeshAgent* a = Agent({-5, 0, 0});
    // The target walks east round the wall's end in short steps, as a chased player does.
    for (int i = 0; i <= 160; ++i) {
        // In the first half the target goes from x = -3 to 3 along z = 8, in the second south to z
        // = 0 along x = 3. A frame moves it 0.075 m, then 0.1 m.
        const float s = static_cast<float>(i) / 160;
        const Vec3 target = s < 0.5f ? Vec3(-3 + 12 * s, 0, 8) : Vec3(3, 0, 8 - 16 * (s - 0.5f));
        ASSERT_TRUE(a->SetDestination(target));
        ASSERT_EQ(a->pathStatus(), NavPathStatus::Complete) << i;
        // A path worked out anew from where the agent stands is the yardstick: setting a
        // destination every frame must not leave the agent on a longer way round.
        const NavPath fresh = a->CalculatePath(target);
        EXPECT_NEAR(a->remainingDistance(), fresh.Length(), 0.5f) << i;
        world.Step(1.0f / 60);
    }
}

TEST_F(Agents, ZeroVelocityStopsItWhereItStandsAndKeepsTheDestination) {
    NavMeshAgent* a = Agent({-5, 0, -5});
    ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
    world.RunFrames(30);
    // The agent must be walking by now, or standing still afterwards would prove nothing.
    ASSERT_GT(glm::length(a->velocity()), 1.0f);
    const Vec3 stoppedAt = a->transform().position();
    for (int f = 0; f < 60; ++f) {
        // Zeroed before every step, because the agent still has its path and walks on as soon as
        // it is left alone.
        a->SetVelocity(Vec3(0));
        EXPECT_EQ(a->velocity(), Vec3(0));
        world.Step(1.0f / 60);
    }
    EXPECT_LT(glm::distance(a->transform().position(), stoppedAt), 1e-3f);
    EXPECT_EQ(a->destination(), Vec3(-5, 0, 5));
    EXPECT_TRUE(a->hasPath());
    // Left alone again, it walks on.
    EXPECT_LT(WalkUntilArrived(*a, 600), 600);
}

TEST_F(Agents, HoldsAtStoppingDistanceAndWhileStopped) {
    NavMeshAgent* a = Agent({-5, 0, -5});
    a->stoppingDistance = 2;
    ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
    world.RunFrames(400);
    EXPECT_NEAR(a->remainingDistance(), 2.0f, 0.3f);
    a->stoppingDistance = 0;
    // Set in the same frame as the stopping distance goes to 0, so from here isStopped alone keeps
    // the agent from walking the last 2 m.
    a->isStopped = true;
    const Vec3 at = a->transform().position();
    world.RunFrames(60);
    EXPECT_LT(glm::distance(a->transform().position(), at), 1e-3f);
    a->isStopped = false;
    // WalkUntilArrived returns its limit when the agent doesn't arrive, so a result below 600
    // means it got there.
    EXPECT_LT(WalkUntilArrived(*a, 600), 600);
}

TEST_F(Agents, RotationByTheAgentOnOrOff) {
    for (bool rotate : {true, false}) {
        NavMeshAgent* a = Agent({-5, 0, -5});
        a->updateRotation = rotate;
        a->transform().SetRotation(math::Euler(0, 90, 0));  // facing +x
        const Quat facing = a->transform().rotation();
        ASSERT_TRUE(a->SetDestination({-5, 0, 5}));         // walking +z
        world.RunFrames(120);
        // A forward z above 0.95 is within about 18 degrees of the walking direction. With
        // rotation off, the comparison is exact: the agent must not touch the rotation at all.
        const Vec3 fwd = a->transform().forward();
        if (rotate)
            EXPECT_GT(fwd.z, 0.95f);
        else
            EXPECT_EQ(a->transform().rotation(), facing);
        world.DestroyImmediate(&a->gameObject());
    }
}

TEST_F(Agents, CarvedDoorRefusesAPathUntilCarvingIsOff) {
    NavMeshObstacle* door = Door({0, 1, 8}, {0.4f, 2, 4}, true);  // fills the gap
    NavMeshAgent* a = Agent({-5, 0, 0});
    world.Step(1.0f / 60);
    EXPECT_TRUE(door->carved());
    ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
    // What a noise check does: try, and keep the old destination unless the new one is reachable.
    const Vec3 before = a->destination();
    for (Vec3 noise : {Vec3(5, 0, 0), Vec3(0, 0, 8)}) {  // beyond the door, inside it
        EXPECT_NE(a->CalculatePath(noise).status, NavPathStatus::Complete);
        // True here means only that some path was found. A goal that can't be reached still
        // replaces the destination, so the caller has to read the status and put the old one back.
        ASSERT_TRUE(a->SetDestination(noise));
        EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
        ASSERT_TRUE(a->SetDestination(before));
    }
    EXPECT_EQ(a->destination(), before);

    door->carving = false;
    // The mesh is restored during the step, so the new paths are asked for after it.
    world.Step(1.0f / 60);
    EXPECT_FALSE(door->carved());
    EXPECT_EQ(a->CalculatePath({5, 0, 0}).status, NavPathStatus::Complete);
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    EXPECT_LT(WalkUntilArrived(*a, 900), 900);

    // Carving again while an agent is on its way: the crowd replans and it stops short.
    ASSERT_TRUE(a->SetDestination({-5, 0, 0}));
    door->carving = true;
    world.RunFrames(600);
    EXPECT_GT(a->transform().position().x, 0.5f);
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
}

TEST_F(Agents, BadDestinationsAndPlacesNeverBreakIt) {
    NavMeshAgent* a = Agent({-5, 0, 0});
    ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
    // Unlike a goal behind the door, which gives a partial path, a point far off the floor or one
    // that isn't finite is refused outright.
    for (Vec3 bad : {Vec3(100, 0, 0), Vec3(NAN, 0, 0), Vec3(0, INFINITY, 0)}) {
        EXPECT_FALSE(a->SetDestination(bad));
        EXPECT_EQ(a->destination(), Vec3(-5, 0, 5));  // the previous path stays
    }
    // A NaN taken into the velocity would spread to the position and stay there.
    a->SetVelocity(Vec3(NAN));
    world.RunFrames(10);
    EXPECT_TRUE(std::isfinite(a->transform().position().x));

    NavMeshAgent* lost = Agent({50, 0, 50}, "Lost");
    world.Step(1.0f / 60);
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->SetDestination({5, 0, 0}));
    EXPECT_FALSE(lost->hasPath());
    EXPECT_EQ(lost->remainingDistance(), 0);
    EXPECT_EQ(lost->transform().position(), Vec3(50, 0, 50));  // left where it is
    // Being moved back isn't enough by itself: the agent is on the mesh again after the next step.
    lost->transform().SetPosition({5, 0, -5});                // put back on the level
    world.Step(1.0f / 60);
    EXPECT_TRUE(lost->isOnNavMesh());
    EXPECT_TRUE(lost->SetDestination({5, 0, 0}));
}

TEST_F(Agents, RemovedDisabledAndResetAtRunTime) {
    NavMeshAgent* a = Agent({-5, 0, -5}, "A");
    NavMeshAgent* b = Agent({-6, 0, -5}, "B");
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    ASSERT_TRUE(b->SetDestination({5, 0, 0}));
    world.RunFrames(20);
    EXPECT_EQ(nav.agentCount(), 2);
    world.Destroy(&b->gameObject());
    world.RunFrames(20);
    EXPECT_EQ(nav.agentCount(), 1);

    // Disabling drops the path, so after enabling the agent needs its destination set again.
    a->SetEnabled(false);
    const Vec3 at = a->transform().position();
    world.RunFrames(20);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_FALSE(a->hasPath());
    a->SetEnabled(true);
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    world.RunFrames(20);
    EXPECT_NE(a->transform().position(), at);

    // The path and its distance are gone at once, while the speed is checked a second later.
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0);
    world.RunFrames(60);
    EXPECT_LT(glm::length(a->velocity()), 0.05f);
}

TEST_F(Agents, SameInputsGiveTheSamePositions) {
    auto run = [](std::vector<Vec3>& out) {
        World w;
        auto& n = NavigationSystem::Of(w);
        n.SetCacheDir("");
        ASSERT_TRUE(n.Build(WallLevel(), NavSettings{}));
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 12; ++i) {
            GameObject* go = w.CreateObject("A");
            // Three rows of four, with integer division picking the row: agent 7 starts at (-5,
            // -6) and heads for (7, -5). All twelve must share the gap, so they affect one
            // another's way.
            go->transform().SetPosition({-8.0f + (i % 4), 0, -8.0f + 2.0f * (i / 4)});
            agents.push_back(go->AddComponent<NavMeshAgent>());
            agents.back()->SetDestination({8.0f - (i % 3), 0, -8.0f + 1.5f * (i % 5)});
        }
        w.RunFrames(300);
        for (auto* a : agents) out.push_back(a->transform().position());
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    // A failed ASSERT inside run leaves only the lambda. Without this check, two empty lists would
    // compare equal.
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace rescate::test
