#pragma once
// A tiled navigation mesh built by Recast from a triangle soup, kept as tile-cache layers so
// that obstacles can carve it at run time, with the queries the game needs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavPath.h"
#include "platform/navigation/NavSettings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtTileCache;

namespace rescate {

using NavPolyRef = unsigned int;
using NavObstacleRef = unsigned int;

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Voxelises `geometry` into tile layers and builds every tile. Null with `error` set when
    // the settings are out of range or no surface is walkable.
    static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavSettings& settings,
                                          std::string& error);
    // The tile layers of a built mesh, and back (the build cache). FromBytes checks every size
    // and returns null with `error` set on anything it does not trust.
    std::vector<uint8_t> ToBytes() const;
    static std::unique_ptr<NavMesh> FromBytes(const std::vector<uint8_t>& bytes, const NavSettings& settings,
                                              std::string& error);

    const NavSettings& settings() const { return settings_; }
    dtNavMesh* detour() const { return nav_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }
    // Half extents of the box searched for the mesh around a point, metres.
    const Vec3& searchExtents() const { return extents_; }
    // Walkable polygons over all tiles (0 means nothing is walkable).
    int polyCount() const;

    // --- carving -----------------------------------------------------------------------------
    // Obstacles cut their footprint (widened by the agent radius) out of the mesh once
    // UpdateObstacles has rebuilt the touched tiles. 0 when the obstacle pool or the request
    // queue is full (try again next frame).
    NavObstacleRef AddCylinder(const Vec3& bottom, float radius, float height);
    NavObstacleRef AddBox(const Vec3& center, const Vec3& halfExtents, float yawDegrees);
    void RemoveObstacle(NavObstacleRef ref);
    // Applies queued obstacle changes, rebuilding at most `maxTiles` tiles; true when the mesh
    // is up to date.
    bool UpdateObstacles(int maxTiles);
    // Bumped whenever tiles may have been rebuilt (polygon refs may have gone stale).
    uint32_t revision() const { return revision_; }

    // --- queries -----------------------------------------------------------------------------
    // The nearest point of a polygon whose bounds meet the box of half extents around `p`;
    // near a hole that point can lie farther away than the box: check the distance if it matters.
    bool Nearest(const Vec3& p, Vec3& onMesh, NavPolyRef& ref) const;
    bool Nearest(const Vec3& p, const Vec3& halfExtents, Vec3& onMesh, NavPolyRef& ref) const;
    // Complete when the path reaches `to` itself; Partial when `to` is off the mesh or cannot
    // be reached (the path ends at the nearest reachable point); Invalid when `from` or `to`
    // has no mesh within the search extents.
    NavPath CalculatePath(const Vec3& from, const Vec3& to) const;
    // The same into `path`, whose corner list keeps its room: no allocation once it is big enough.
    void CalculatePath(const Vec3& from, const Vec3& to, NavPath& path) const;
    // Only how a path there would end (whether it is walkable), with no path to keep.
    NavPathStatus PathStatus(const Vec3& from, const Vec3& to) const;
    // The polygon corridor from a located start to `to`. Returns the status and fills `polys`
    // (at most `maxPolys`), `end` (the point the corridor reaches) and `targetRef` (the
    // polygon nearest `to`, which a partial corridor does not reach).
    NavPathStatus FindCorridor(NavPolyRef startRef, const Vec3& start, const Vec3& to, NavPolyRef* polys,
                               int maxPolys, int& count, Vec3& end, NavPolyRef& targetRef) const;
    // Straight corners through a corridor, from `start` to `end`.
    void Corners(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count,
                 std::vector<Vec3>& out) const;
    // The length of those corners' line, worked out with `query` (one per thread) on a buffer
    // of the caller's stack: safe from several workers at once.
    float CornersLength(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count,
                        dtNavMeshQuery* query) const;
    // Whether a point lies on the mesh, within the agent radius across and a step up or down.
    bool IsOnMesh(const Vec3& requested, const Vec3& snapped) const;

    static constexpr int kMaxCorridor = 256;

private:
    struct Parts;
    NavMesh();
    // Detour's straight path through a corridor into `verts` (kMaxCorridor corners); the count.
    int StraightPath(const Vec3& start, const Vec3& end, const NavPolyRef* polys, int count, dtNavMeshQuery* query,
                     float* verts) const;
    bool Init(const Vec3& bmin, int tilesX, int tilesZ, std::string& error);

    NavSettings settings_;
    std::unique_ptr<Parts> parts_;
    dtNavMesh* nav_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter* filter_ = nullptr;
    dtTileCache* cache_ = nullptr;
    Vec3 origin_{0};
    int tilesX_ = 0, tilesZ_ = 0;
    Vec3 extents_{2, 2, 2};
    uint32_t revision_ = 1;
    bool changesQueued_ = false;
    mutable std::vector<NavPolyRef> scratchPolys_;
    mutable std::vector<float> scratchCorners_;
    mutable NavPath statusPath_;  // room for the longest path, so a status query allocates nothing
};

}  // namespace rescate
