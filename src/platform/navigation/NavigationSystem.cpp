/*
 * Owns a world's navigation mesh and crowd and keeps the registered agents and obstacles in step
 * with them. Loading a scene gathers geometry, takes the mesh from the disk cache or builds it,
 * then sets up the crowd and carves the obstacles. A step carves first, lets the agents prepare,
 * advances the crowd and has the agents write their results back. Agents and obstacles are held as
 * plain pointers, so they must unregister before they die. An agent index of -1 or an obstacle ref
 * of 0 means no place in the current crowd or mesh.
 */
#include "platform/navigation/NavigationSystem.h"

#include <nlohmann/json.hpp>

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavSceneGeometry.h"
#include "platform/core/World.h"

namespace rescate {

namespace {

// RESCATE_NAV_CACHE wins even when set to an empty string, which turns caching off; the other two
// variables are passed over when empty. With none of them usable the result is empty and nothing
// is cached.
std::string DefaultCacheDir() {
    if (const char* d = std::getenv("RESCATE_NAV_CACHE")) return d;
    if (const char* d = std::getenv("XDG_CACHE_HOME"); d && *d) return std::string(d) + "/rescate/navmesh";
    if (const char* d = std::getenv("HOME"); d && *d) return std::string(d) + "/.cache/rescate/navmesh";
    return {};
}

}  // namespace

NavigationSystem& NavigationSystem::Of(World& world) {
    if (auto* s = world.system<NavigationSystem>()) return *s;
    return world.AddSystem<NavigationSystem>(world);
}

NavigationSystem::NavigationSystem(World& world) : world_(world), cacheDir_(DefaultCacheDir()) {
    // Sized once here, so the pointer handed out by scratchPolys stays valid as long as the system
    // lives.
    scratch_.resize(NavMesh::kMaxCorridor);
}

// Agents and obstacles can outlive the system, so their links into it are cut here.
NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->index_ = -1;
    }
    for (NavMeshObstacle* o : obstacles_) o->ref_ = 0;
}

void NavigationSystem::OnSceneLoaded() {
    const auto& settings = world_.scenes().sceneSettings();
    // Scenes without navigation settings or agents (menus) need no mesh.
    if (!settings.contains("navigation") && agents_.empty()) {
        Clear();
        return;
    }
    BuildForScene();
}

bool NavigationSystem::BuildForScene() {
    const std::string& scene = world_.scenes().activeSceneName();
    std::string error;
    const auto& block = world_.scenes().sceneSettings();
    // A scene with agents but no navigation block passes null here and so builds with the
    // defaults.
    NavSettings s = NavSettings::FromJson(block.contains("navigation") ? block["navigation"] : nlohmann::json(),
                                          [this](const std::string& n) { return world_.assets().LayerFromName(n); },
                                          error);
    if (!error.empty()) {
        Clear();
        lastError_ = "Scene '" + scene + "': navigation settings: " + error;
        Log::Error(lastError_);
        return false;
    }
    NavGeometry geometry;
    GatherNavGeometry(world_, s.layerMask, geometry);
    return Build(geometry, s, scene);
}

// The old mesh is dropped first, so a failed build leaves the world without one rather than with
// the previous scene's. The cache is asked before the slow build, under a key made from the
// geometry and the settings together.
bool NavigationSystem::Build(const NavGeometry& geometry, const NavSettings& s, std::string_view name) {
    Clear();
    std::string error;
    const uint64_t key = NavMeshCache::Key(geometry, s);
    std::unique_ptr<NavMesh> mesh;
    if (!cacheDir_.empty()) mesh = NavMeshCache::Load(cacheDir_, key, s);
    fromCache_ = mesh != nullptr;
    if (!mesh) {
        mesh = NavMesh::Build(geometry, s, error);
        if (!mesh) {
            lastError_ = "Scene '" + std::string(name) + "': navigation mesh not built: " + error;
            Log::Error(lastError_);
            return false;
        }
        if (!cacheDir_.empty()) NavMeshCache::Save(cacheDir_, key, *mesh);
    }
    lastError_.clear();
    settings_ = s;
    mesh_ = std::move(mesh);
    Installed();
    return true;
}

// Indices and refs point into the crowd and mesh about to go, so they are reset too; the crowd
// goes before the mesh it was initialised with. Registrations stay, so the next build can place
// the same agents and obstacles again.
void NavigationSystem::Clear() {
    for (NavMeshAgent* a : agents_) a->index_ = -1;
    for (NavMeshObstacle* o : obstacles_) o->ref_ = 0;
    crowd_.reset();
    mesh_.reset();
    fromCache_ = false;
}

void NavigationSystem::Installed() {
    RebuildCrowd();
    UpdateObstacles();
}

void NavigationSystem::RebuildCrowd() {
    for (NavMeshAgent* a : agents_) a->index_ = -1;
    crowd_ = std::make_unique<NavCrowd>();
    // Capacity is twice the agent count but at least 64, which leaves room for later arrivals: 10
    // agents get 64, 50 get 100.
    if (!crowd_->Init(*mesh_, settings_.agentRadius,
                      std::max(64, static_cast<int>(agents_.size()) * 2))) {
        crowd_.reset();
        Log::Error("navigation: could not set up the crowd");
        return;
    }
    // A new crowd knows no targets, so agents that had a destination ask for it again.
    for (NavMeshAgent* a : agents_) {
        Place(*a);
        if (a->hasDestination_) a->SetTarget(a->destination_);
    }
}

bool NavigationSystem::Place(NavMeshAgent& a) {
    if (!crowd_) return false;
    const Vec3 p = a.FootPosition();
    const int idx = crowd_->Add(p, {a.radius, a.height, a.speed, a.acceleration});
    if (idx < 0) return false;
    a.index_ = idx;
    // Records what the crowd was given, in the order speed, acceleration, radius, height, which
    // differs from the order passed to Add.
    a.applied_[0] = a.speed;
    a.applied_[1] = a.acceleration;
    a.applied_[2] = a.radius;
    a.applied_[3] = a.height;
    a.lastWritten_ = crowd_->IsWalking(idx) ? crowd_->position(idx) : p;
    return true;
}

// Registering twice changes nothing. Without a crowd the agent just waits, and RebuildCrowd or a
// later Step tries to place it.
void NavigationSystem::Register(NavMeshAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) != agents_.end()) return;
    agents_.push_back(&a);
    a.system_ = this;
    a.index_ = -1;
    if (crowd_) Place(a);
}

void NavigationSystem::Unregister(NavMeshAgent& a) {
    auto it = std::find(agents_.begin(), agents_.end(), &a);
    if (it == agents_.end()) return;
    if (crowd_ && a.index_ >= 0) crowd_->Remove(a.index_);
    a.index_ = -1;
    agents_.erase(it);
}

void NavigationSystem::Register(NavMeshObstacle& o) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &o) == obstacles_.end()) obstacles_.push_back(&o);
}

void NavigationSystem::Unregister(NavMeshObstacle& o) {
    auto it = std::find(obstacles_.begin(), obstacles_.end(), &o);
    if (it == obstacles_.end()) return;
    // Lifted here because later passes walk only obstacles_ and would not find the cut of an
    // obstacle that has left the list.
    if (mesh_ && o.ref_) {
        mesh_->RemoveObstacle(o.ref_);
        mesh_->UpdateObstacles(64);
    }
    o.ref_ = 0;
    obstacles_.erase(it);
}

void NavigationSystem::UpdateObstacles() {
    if (!mesh_) return;
    for (NavMeshObstacle* o : obstacles_) {
        const bool want = o->carving && o->isActiveAndEnabled();
        if (!want) {
            if (o->ref_) mesh_->RemoveObstacle(o->ref_);
            o->ref_ = 0;
            continue;
        }
        const Transform& t = o->transform();
        const Vec3 at = t.TransformPoint(o->center);
        const Vec3 scale = glm::abs(t.lossyScale());
        const float yaw = t.eulerAngles().y;
        // For a cylinder, size holds radius, height and 0. Radius 0.5 and height 2 at scale (1, 2,
        // 3) give (1.5, 4, 0), and the base is then placed 2 below the centre.
        const Vec3 size = o->shape == NavMeshObstacle::Shape::Box
                              ? o->size * scale
                              : Vec3(o->radius * std::max(scale.x, scale.z), o->height * scale.y, 0);
        if (o->ref_) {
            // Compared with where the cut was last placed, not with the previous frame, so slow
            // drift adds up until it passes the threshold.
            const bool moved = glm::length(at - o->placedAt_) > o->carvingMoveThreshold ||
                               glm::length(size - o->placedSize_) > 1e-3f ||
                               std::fabs(math::DeltaAngle(yaw, o->placedYaw_)) > 1.0f;
            if (!moved) continue;
            mesh_->RemoveObstacle(o->ref_);
            o->ref_ = 0;
        }
        if (o->shape == NavMeshObstacle::Shape::Box)
            o->ref_ = mesh_->AddBox(at, size * 0.5f, yaw);
        else
            o->ref_ = mesh_->AddCylinder(at - Vec3(0, size.y * 0.5f, 0), size.x, size.y);
        o->placedAt_ = at;
        o->placedSize_ = size;
        o->placedYaw_ = yaw;
    }
    // Every touched tile is rebuilt now, so the cut holds from this frame on.
    mesh_->UpdateObstacles(256);
}

void NavigationSystem::Step(float dt) {
    if (!mesh_ || !crowd_) return;
    // Comes before the dt test, so obstacles still carve while time stands still.
    UpdateObstacles();
    if (dt <= 0) return;
    for (NavMeshAgent* a : agents_) {
        // Gives agents that could not be placed earlier another try each step.
        if (a->index_ < 0) Place(*a);
        if (a->index_ >= 0) a->BeforeStep(dt);
    }
    crowd_->Update(dt);
    ++stamp_;
    // Each agent writes its own transform and marks its own bones: over the cores, unless an
    // agent rides on another (then one would mark what the other writes). The parents are
    // worked out first, so no two agents work out a shared one at once.
    placed_.clear();
    bool nested = false;
    for (NavMeshAgent* a : agents_) {
        if (a->index_ < 0) continue;
        placed_.push_back(a);
        for (Transform* p = a->transform().parent(); p && !nested; p = p->parent()) {
            (void)p->position();
            nested = p->gameObject().GetComponent<NavMeshAgent>() != nullptr;
        }
    }
    if (nested) {
        for (NavMeshAgent* a : placed_) {
            a->AfterStep(dt);
            a->WarmRemaining(crowd_->workerQuery());
        }
        return;
    }
    Jobs::For(static_cast<int>(placed_.size()), 64, [&](int b, int e) {
        // Each range fetches its own query, because a dtNavMeshQuery keeps its search state inside
        // and cannot serve two threads at once.
        dtNavMeshQuery* query = crowd_->workerQuery();
        for (int i = b; i < e; ++i) {
            placed_[static_cast<size_t>(i)]->AfterStep(dt);
            placed_[static_cast<size_t>(i)]->WarmRemaining(query);
        }
    });
}

NavPath NavigationSystem::CalculatePath(const Vec3& from, const Vec3& to) const {
    if (!mesh_) return {};
    return mesh_->CalculatePath(from, to);
}

bool NavigationSystem::SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const {
    if (!mesh_ || !(maxDistance > 0)) return false;
    NavPolyRef ref = 0;
    if (!mesh_->Nearest(p, Vec3(maxDistance), hit, ref)) return false;
    // Nearest is given the same reach on each axis, which allows points further off than
    // maxDistance: with 1, an offset of (0.9, 0.9, 0) is about 1.27 away and is refused here.
    return glm::length(hit - p) <= maxDistance;
}

}  // namespace rescate
