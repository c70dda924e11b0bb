#pragma once
// The navigation of a world: the scene's navigation mesh (built or read from the build cache
// when a scene loads), the crowd (NavCrowd) that moves every NavMeshAgent along its corridor
// each frame, and the NavMeshObstacles that carve the mesh.
//
// What is walkable geometry: every collider that is not a trigger and has no rigid body, on a
// layer of the scene's `settings.navigation.layers` (all layers when absent); plus the
// geometry of objects marked NavMeshStatic (with their children). Objects with a NavMeshAgent
// or a NavMeshObstacle are never part of it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavPath.h"
#include "platform/navigation/NavSettings.h"

namespace rescate {

class NavCrowd;
class NavMeshAgent;
class NavMeshObstacle;

class NavigationSystem : public WorldSystem {
public:
    const char* profileName() const override { return "Navigation"; }
    static NavigationSystem& Of(World& world);
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;

    // Builds the mesh of the loaded scene from its static geometry and its "navigation"
    // settings. False, with one error line naming the scene, when it yields no walkable
    // surface or the settings are bad.
    bool BuildForScene();
    // Builds from the given geometry (tests, tools). `name` names the error line.
    bool Build(const NavGeometry& geometry, const NavSettings& settings, std::string_view name = "");
    void Clear();

    bool hasMesh() const { return mesh_ != nullptr; }
    const NavMesh* mesh() const { return mesh_.get(); }
    const NavSettings& settings() const { return settings_; }
    const std::string& lastError() const { return lastError_; }
    // Whether the last successful build was read from the build cache.
    bool lastBuildFromCache() const { return fromCache_; }

    // Where built meshes are kept between runs (never under assets/). Empty turns caching off.
    // Default: $RESCATE_NAV_CACHE, else $XDG_CACHE_HOME/rescate/navmesh, else
    // ~/.cache/rescate/navmesh.
    void SetCacheDir(std::string dir) { cacheDir_ = std::move(dir); }
    const std::string& cacheDir() const { return cacheDir_; }

    // A path between two points (see NavMesh::CalculatePath); Invalid without a mesh.
    NavPath CalculatePath(const Vec3& from, const Vec3& to) const;
    // The nearest point of the mesh within `maxDistance` metres of `p`.
    bool SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const;

    // Moves obstacles into the mesh and agents along their corridors by `dt` seconds.
    // Runs each frame after Update; tests and benchmarks may call it directly.
    void Step(float dt);

    int agentCount() const { return static_cast<int>(agents_.size()); }

    void OnAnimate(float dt) override { Step(dt); }
    void OnSceneLoaded() override;

    // --- used by NavMeshAgent and NavMeshObstacle ----------------------------------------------
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Register(NavMeshObstacle& obstacle);
    void Unregister(NavMeshObstacle& obstacle);
    NavCrowd* crowd() const { return crowd_.get(); }
    NavMesh* editableMesh() const { return mesh_.get(); }
    NavPolyRef* scratchPolys() { return scratch_.data(); }
    // Bumped at every crowd update, so agents know when cached path answers are stale.
    uint32_t stepStamp() const { return stamp_; }

private:
    bool Place(NavMeshAgent& agent);
    void RebuildCrowd();
    void UpdateObstacles();
    void Installed();

    World& world_;
    std::unique_ptr<NavMesh> mesh_;
    NavSettings settings_;
    std::string lastError_;
    std::string cacheDir_;
    bool fromCache_ = false;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshAgent*> placed_;  // this step's agents on the crowd, reused
    std::vector<NavMeshObstacle*> obstacles_;
    std::vector<NavPolyRef> scratch_;
    uint32_t stamp_ = 1;
};

}  // namespace rescate
