#include <gtest/gtest.h>

#include "platform/navigation/NavMesh.h"

namespace rescate::test {
namespace {

// A 20 x 20 m floor with a wall across x = 0 from z = -10 to z = 6: the way from west to
// east goes round its north end.
NavGeometry WallLevel() {
    NavGeometry g;
    g.AddQuad(-10, -10, 10, 10, 0);
    g.AddBox({0, 1, -2}, {0.25f, 1, 8});
    return g;
}

TEST(NavMesh, PathAroundWallIsCompleteAndLongerThanStraightLine) {
    std::string error;
    auto mesh = NavMesh::Build(WallLevel(), NavSettings{}, error);
    ASSERT_TRUE(mesh) << error;
    NavPath p = mesh->CalculatePath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(p.status, NavPathStatus::Complete);
    ASSERT_GE(p.corners.size(), 3u);
    EXPECT_NEAR(p.corners.front().x, -5, 0.1f);
    EXPECT_NEAR(p.corners.back().x, 5, 0.1f);
    // Round the wall end at z = 6 plus the agent radius.
    for (size_t i = 1; i + 1 < p.corners.size(); ++i) EXPECT_GT(p.corners[i].z, 6.3f);
    EXPECT_GT(p.Length(), 2 * std::sqrt(5.0f * 5 + 6.5f * 6.5f) - 0.5f);
}

TEST(NavMesh, DestinationsOffTheMesh) {
    std::string error;
    auto mesh = NavMesh::Build(WallLevel(), NavSettings{}, error);
    ASSERT_TRUE(mesh) << error;
    struct Case {
        Vec3 to;
        NavPathStatus status;
    } cases[] = {
        {{5, 0, 0}, NavPathStatus::Complete},
        {{0, 0, 0}, NavPathStatus::Partial},    // inside the wall: ends beside it
        {{11, 0, 0}, NavPathStatus::Partial},   // just past the edge: nearest point of the floor
        {{60, 0, 0}, NavPathStatus::Invalid},   // nowhere near the mesh
        {{5, 30, 0}, NavPathStatus::Invalid},   // far above it
    };
    for (const Case& c : cases) {
        NavPath p = mesh->CalculatePath({-5, 0, 0}, c.to);
        EXPECT_EQ(p.status, c.status) << c.to.x << "," << c.to.y << "," << c.to.z;
        EXPECT_EQ(p.corners.empty(), c.status == NavPathStatus::Invalid);
    }
    EXPECT_EQ(mesh->CalculatePath({40, 0, 40}, {5, 0, 0}).status, NavPathStatus::Invalid);
    EXPECT_EQ(mesh->CalculatePath({NAN, 0, 0}, {5, 0, 0}).status, NavPathStatus::Invalid);
}

TEST(NavMesh, GeometryWithoutWalkableSurfaceIsAnError) {
    NavGeometry walls;
    walls.AddBox({0, 5, 0}, {0.1f, 5, 5});  // a thin vertical slab: nothing to stand on
    NavGeometry steep;
    steep.AddTriangle({0, 0, 0}, {0, 10, 1}, {1, 10, 1});
    NavGeometry none;
    for (const NavGeometry* g : {&walls, &steep, &none}) {
        std::string error;
        EXPECT_FALSE(NavMesh::Build(*g, NavSettings{}, error));
        EXPECT_NE(error.find("no walkable surface"), std::string::npos) << error;
    }
}

TEST(NavMesh, CarvingBoxBlocksTheGapUntilRemoved) {
    std::string error;
    auto mesh = NavMesh::Build(WallLevel(), NavSettings{}, error);
    ASSERT_TRUE(mesh) << error;
    // Close the way round the wall's end.
    NavObstacleRef door = mesh->AddBox({0, 1, 8}, {0.1f, 1, 1.8f}, 0);  // widened by the agent radius
    ASSERT_NE(door, 0u);
    EXPECT_TRUE(mesh->UpdateObstacles(64));
    EXPECT_EQ(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Partial);
    mesh->RemoveObstacle(door);
    EXPECT_TRUE(mesh->UpdateObstacles(64));
    EXPECT_EQ(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Complete);
}

TEST(NavMesh, BytesRoundTripGivesTheSamePaths) {
    std::string error;
    NavSettings s;
    auto mesh = NavMesh::Build(WallLevel(), s, error);
    ASSERT_TRUE(mesh) << error;
    std::vector<uint8_t> bytes = mesh->ToBytes();
    auto back = NavMesh::FromBytes(bytes, s, error);
    ASSERT_TRUE(back) << error;
    NavPath a = mesh->CalculatePath({-5, 0, -3}, {6, 0, 2});
    NavPath b = back->CalculatePath({-5, 0, -3}, {6, 0, 2});
    EXPECT_EQ(a.corners, b.corners);
    // The finished tiles come back beside their layers: a door carved in the loaded mesh shuts
    // the way and opens it again.
    NavObstacleRef door = back->AddBox({0, 1, 8}, {0.1f, 1, 1.8f}, 0);
    ASSERT_NE(door, 0u);
    EXPECT_TRUE(back->UpdateObstacles(64));
    EXPECT_EQ(back->CalculatePath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Partial);
    back->RemoveObstacle(door);
    EXPECT_TRUE(back->UpdateObstacles(64));
    EXPECT_EQ(back->CalculatePath({-5, 0, 0}, {5, 0, 0}).status, NavPathStatus::Complete);
    // Damaged bytes are refused, never trusted.
    for (size_t cut : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1}) {
        std::vector<uint8_t> broken(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(NavMesh::FromBytes(broken, s, error)) << cut;
    }
}

}  // namespace
}  // namespace rescate::test
