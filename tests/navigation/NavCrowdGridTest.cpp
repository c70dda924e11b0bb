/*
 * Checks the crowd's neighbour grid against a plain scan over all points. Points go in through
 * Build, which sorts them into cells and can be called again on the same grid; ForEachNear then
 * visits the points around a place, and order() gives the ids in the grid's own sequence. A query
 * may also visit points outside its square, but it must not miss one inside or visit one twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/navigation/NavCrowdGrid.h"

namespace rescate::test {
namespace {

// Every agent is found by a query whose square holds it, exactly once, whatever the spread.
TEST(NavCrowdGrid, QueriesFindEveryAgentInRangeOnce) {
    struct Case {
        int agents;
        float spread, cell, block, range;
    } cases[] = {
        {1, 0, 2, 8, 2},          // a lone agent
        {50, 0, 2, 8, 2},         // all on one spot
        {300, 100, 2, 8, 2},      // a level's worth
        {300, 100, 0.5f, 8, 2},   // cells much smaller than the range
        {40, 5000, 2, 8, 2},      // far apart: the cells coarsen to bound their count
        {200, 30, 1.6f, 0, 1.6f}, // no blocks
    };
    for (const Case& c : cases) {
        // The seed comes from the agent count, so a run can be repeated, and the two cases of 300
        // agents get the same points and differ only in cell size.
        Random r(static_cast<uint64_t>(c.agents) * 7 + 1);
        std::vector<NavCrowdGrid::Point> points;
        // The id equals the index, which lets the query below look a visited point up by its id.
        for (int i = 0; i < c.agents; ++i)
            points.push_back({r.Range(-c.spread, c.spread), r.Range(-c.spread, c.spread), 0, 2, i});
        NavCrowdGrid grid;
        grid.Reserve(c.agents);
        grid.Build(points.data(), c.agents, c.cell, c.block);

        std::vector<int> order = grid.order();
        std::sort(order.begin(), order.end());
        for (int i = 0; i < c.agents; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i) << "each agent once in the order";

        for (const NavCrowdGrid::Point& q : points) {
            std::vector<int> seen(static_cast<size_t>(c.agents), 0);
            grid.ForEachNear(q.x, q.z, c.range, [&](const NavCrowdGrid::Point& p) {
                ASSERT_EQ(p.x, points[static_cast<size_t>(p.id)].x);
                ++seen[static_cast<size_t>(p.id)];
            });
            for (const NavCrowdGrid::Point& p : points) {
                // A square, not a circle: with range 2, a point 2 m off along both axes counts,
                // though it is 2.8 m away.
                const bool inSquare = std::fabs(p.x - q.x) <= c.range && std::fabs(p.z - q.z) <= c.range;
                const int n = seen[static_cast<size_t>(p.id)];
                EXPECT_LE(n, 1) << c.agents << " agents: " << p.id << " seen twice";
                if (inSquare) {
                    EXPECT_EQ(n, 1) << c.agents << " agents: " << p.id << " missed near " << q.id;
                }
            }
        }
    }
}

TEST(NavCrowdGrid, AgentsOfOneCellKeepTheirOrderAndAnEmptyGridFindsNothing) {
    NavCrowdGrid grid;
    // The ids are deliberately unsorted: a grid that ordered a cell by id would give 3, 5, 9.
    std::vector<NavCrowdGrid::Point> points = {{0.1f, 0.1f, 0, 2, 5}, {0.2f, 0.2f, 0, 2, 3}, {0.3f, 0.1f, 0, 2, 9}};
    grid.Build(points.data(), 3, 2, 8);
    EXPECT_EQ(grid.order(), (std::vector<int>{5, 3, 9}));
    // Building with a count of 0 must also clear the three points of the build before.
    grid.Build(points.data(), 0, 2, 8);
    int found = 0;
    grid.ForEachNear(0, 0, 10, [&](const NavCrowdGrid::Point&) { ++found; });
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(grid.order().empty());
}

}  // namespace
}  // namespace rescate::test
