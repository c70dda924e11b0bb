#include "platform/core/LibraryClock.h"
#include "platform/navigation/NavCrowd.h"

#include "platform/core/Jobs.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/navigation/NavCrowdConfig.h"

namespace rescate {

namespace {

constexpr int kMaxPath = 256;             // polygons in a corridor
constexpr int kQueryNodes = 512;          // search nodes of the crowd's own queries
constexpr int kQueueNodes = 4096;         // search nodes of the path queue
constexpr int kQueueItersPerStep = 100;   // path queue search iterations per step
constexpr int kQueueSubmitsPerStep = 8;   // agents handed to the path queue per step
constexpr int kQuickIters = 20;           // iterations of the first search towards a new target
constexpr int kQuickPath = 32;            // polygons kept from that search
constexpr int kCheckLookAhead = 10;       // corridor polygons checked for validity each step
constexpr float kReplanDelay = 1.0f;      // seconds before a short partial path is planned again
constexpr float kTopologyDelay = 0.5f;    // seconds between topology optimisations of an agent
constexpr float kOverlapResolve = 0.7f;   // share of an overlap pushed out per iteration
constexpr int kOverlapIterations = 4;

float Range(float radius) { return radius * kCrowdRangeRadii; }

// Whether the way from `pos` straight to `end` meets the wall `a`-`b` only at `end` or past
// it: the agent stops before it, so the wall is not in its way.
bool WallAtOrPastEnd(const float* pos, const float* end, const float* a, const float* b) {
    constexpr float kAt = 0.01f;  // metres; an end this close to a wall lies on it
    float t;
    if (dtDistancePtSegSqr2D(end, a, b, t) < kAt * kAt) return true;
    const float dx = end[0] - pos[0], dz = end[2] - pos[2];
    const float ex = b[0] - a[0], ez = b[2] - a[2];
    const float wx = a[0] - pos[0], wz = a[2] - pos[2];
    const float den = dx * ez - dz * ex;
    if (std::fabs(den) < 1e-9f) return false;
    const float s = (wx * ez - wz * ex) / den;  // along the way, 1 at the end
    const float u = (wx * dz - wz * dx) / den;  // along the wall
    return u >= 0 && u <= 1 && s >= 1;
}

}  // namespace

NavCrowd::NavCrowd() = default;

NavCrowd::~NavCrowd() {
    FreeWorkers();
    dtFreeNavMeshQuery(query_);
    dtFreeObstacleAvoidanceQuery(avoidance_);
}

bool NavCrowd::InitWorkers(dtNavMesh* nav) {
    workers_.resize(static_cast<size_t>(Jobs::workerSlots()));
    workers_[0].query = query_;
    workers_[0].avoidance = avoidance_;
    for (size_t i = 1; i < workers_.size(); ++i) {
        Worker& w = workers_[i];
        w.query = dtAllocNavMeshQuery();
        w.avoidance = dtAllocObstacleAvoidanceQuery();
        if (!w.query || !w.avoidance || dtStatusFailed(w.query->init(nav, kQueryNodes)) ||
            !w.avoidance->init(kMaxNeighbours, 8))
            return false;
    }
    return true;
}

void NavCrowd::FreeWorkers() {
    for (size_t i = 1; i < workers_.size(); ++i) {
        dtFreeNavMeshQuery(workers_[i].query);
        dtFreeObstacleAvoidanceQuery(workers_[i].avoidance);
    }
    workers_.clear();
}

void NavCrowd::Plan::ResetWalls() {
    boundary.reset();
    dtVcopy(wallsAt, boundary.getCenter());
    walls = 0;
}

void NavCrowd::Plan::UpdateWalls(const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter) {
    LibraryClock::Scope lib(LibraryClock::Detour);
    boundary.update(corridor.getFirstPoly(), pos, range, query, filter);
    dtVcopy(wallsAt, boundary.getCenter());
    walls = static_cast<int16_t>(boundary.getSegmentCount());
}

bool NavCrowd::Init(const NavMesh& mesh, float maxAgentRadius, int capacity) {
    static_assert(offsetof(Plan, boundary) <= 128, "what each step reads fits two cache lines");
    dtNavMesh* nav = mesh.detour();
    if (query_ || !nav) return false;
    mesh_ = &mesh;
    revision_ = mesh.revision();
    tileSize_ = static_cast<float>(mesh.settings().tileSize) * mesh.settings().EffectiveCellSize();
    query_ = dtAllocNavMeshQuery();
    avoidance_ = dtAllocObstacleAvoidanceQuery();
    if (!query_ || !avoidance_ || dtStatusFailed(query_->init(nav, kQueryNodes)) ||
        !pathQueue_.init(kMaxPath, kQueueNodes, nav) || !avoidance_->init(kMaxNeighbours, 8) || !InitWorkers(nav)) {
        FreeWorkers();
        dtFreeNavMeshQuery(query_);
        dtFreeObstacleAvoidanceQuery(avoidance_);
        query_ = nullptr;
        avoidance_ = nullptr;
        return false;
    }
    filter_ = mesh.filter();
    avoidParams_ = CrowdAvoidanceParams();
    placeExtents_[0] = maxAgentRadius * 2.0f;
    placeExtents_[1] = maxAgentRadius * 1.5f;
    placeExtents_[2] = maxAgentRadius * 2.0f;
    pathResult_.resize(kMaxPath);
    Grow(std::max(capacity, 1));
    return true;
}

void NavCrowd::Grow(int slots) {
    if (slots <= static_cast<int>(body_.size())) return;
    const size_t n = static_cast<size_t>(slots);
    body_.resize(n, Body{});
    drive_.resize(n, Drive{});
    neis_.resize(n, Neighbours{});
    sideVel_.resize(n * 3, 0.0f);
    disp_.resize(n * 3, 0.0f);
    points_.reserve(n);
    free_.reserve(n);
    waiting_.reserve(n);
    pathOk_.reserve(n);
    grid_.Reserve(slots);
    while (chunks_.size() * kChunk < n) chunks_.push_back(std::make_unique<Plan[]>(kChunk));
}

int NavCrowd::Add(const Vec3& pos, const AgentParams& params) {
    if (!query_) return -1;
    int id;
    if (!free_.empty()) {
        // The lowest free slot, so the layout does not depend on the order of removals.
        auto it = std::min_element(free_.begin(), free_.end());
        id = *it;
        free_.erase(it);
    } else {
        if (slots_ == static_cast<int>(body_.size())) Grow(slots_ * 2);
        id = slots_++;
    }
    Plan& p = Cold(id);
    if (!p.corridor.getPath() && !p.corridor.init(kMaxPath)) {
        free_.push_back(id);
        return -1;
    }
    float at[3] = {pos.x, pos.y, pos.z}, nearest[3] = {pos.x, pos.y, pos.z};
    dtPolyRef ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(at, placeExtents_, &filter_, &ref, nearest))) {
        dtVcopy(nearest, at);
        ref = 0;
    }
    p.corridor.reset(ref, nearest);
    p.ResetWalls();
    p.checked = mesh_->revision();
    p.endSeen = false;
    p.targetPos[0] = p.targetPos[1] = p.targetPos[2] = 0;
    p.targetRef = 0;
    p.pathRequest = DT_PATHQ_INVALID;
    p.replanTime = 0;
    p.topologyTime = 0;
    p.target = Target::None;
    p.replan = false;
    p.partial = false;
    p.queued = false;

    const size_t s = Slot(id);
    Body& b = body_[s];
    dtVcopy(b.pos, nearest);
    dtVset(b.vel, 0, 0, 0);
    Drive& d = drive_[s];
    dtVset(d.dvel, 0, 0, 0);
    dtVset(d.nvel, 0, 0, 0);
    d.desiredSpeed = 0;
    d.state = ref ? kWalking : kInvalid;
    neis_[s].count = 0;
    dtVset(&sideVel_[s * 3], 0, 0, 0);
    SetParams(id, params);
    ++live_;
    return id;
}

void NavCrowd::Remove(int id) {
    if (id < 0 || id >= slots_ || drive_[Slot(id)].state == kFree) return;
    Plan& p = Cold(id);
    if (auto it = std::find(waiting_.begin(), waiting_.end(), id); it != waiting_.end()) waiting_.erase(it);
    p.queued = false;
    p.target = Target::None;
    if (topologyNext_ == id) topologyNext_ = -1;
    drive_[Slot(id)].state = kFree;
    neis_[Slot(id)].count = 0;
    free_.push_back(id);
    --live_;
}

void NavCrowd::SetParams(int id, const AgentParams& params) {
    Body& b = body_[Slot(id)];
    b.radius = params.radius;
    b.height = params.height;
    Drive& d = drive_[Slot(id)];
    d.maxSpeed = params.maxSpeed;
    d.maxAcceleration = params.maxAcceleration;
}

Vec3 NavCrowd::position(int id) const {
    const float* p = body_[Slot(id)].pos;
    return {p[0], p[1], p[2]};
}

Vec3 NavCrowd::velocity(int id) const {
    const float* v = body_[Slot(id)].vel;
    return {v[0], v[1], v[2]};
}

void NavCrowd::SetVelocity(int id, const Vec3& v) {
    dtVset(body_[Slot(id)].vel, v.x, v.y, v.z);
    dtVset(drive_[Slot(id)].nvel, v.x, v.y, v.z);
}

void NavCrowd::Halt(int id) {
    dtVset(body_[Slot(id)].vel, 0, 0, 0);
    dtVset(drive_[Slot(id)].nvel, 0, 0, 0);
    dtVset(drive_[Slot(id)].dvel, 0, 0, 0);
}

void NavCrowd::Warp(int id, dtPolyRef ref, const Vec3& pos) {
    Plan& p = Cold(id);
    const float at[3] = {pos.x, pos.y, pos.z};
    p.corridor.reset(ref, at);
    p.ResetWalls();
    p.endSeen = false;
    p.topologyTime = 0;
    p.replanTime = 0;
    dtVcopy(body_[Slot(id)].pos, at);
    Halt(id);
    drive_[Slot(id)].state = kWalking;
    neis_[Slot(id)].count = 0;
}

void NavCrowd::SetPath(int id, const Vec3& end, const dtPolyRef* polys, int count, dtPolyRef targetRef) {
    Plan& p = Cold(id);
    const float e[3] = {end.x, end.y, end.z};
    p.corridor.setCorridor(e, polys, count);
    p.ResetWalls();
    p.partial = false;
    p.targetRef = targetRef;
    dtVcopy(p.targetPos, e);
    p.pathRequest = DT_PATHQ_INVALID;
    p.replan = false;
    p.replanTime = 0;
    p.target = Target::Valid;
    p.checked = mesh_->revision();  // a fresh search holds only live polygons
}

bool NavCrowd::SlideEnd(int id, const Vec3& target, Vec3& end) {
    Plan& p = Cold(id);
    const float t[3] = {target.x, target.y, target.z};
    if (!p.corridor.moveTargetPosition(t, query_, &filter_)) return false;
    const float* e = p.corridor.getTarget();
    end = Vec3(e[0], e[1], e[2]);
    return true;
}

bool NavCrowd::EndInSight(int id, Vec3& end) const {
    const Plan& p = Cold(id);
    if (!p.endSeen) return false;
    end = Vec3(p.endAt[0], p.endAt[1], p.endAt[2]);
    return true;
}

void NavCrowd::TargetCorridorEnd(int id) {
    Plan& p = Cold(id);
    p.targetRef = p.corridor.getLastPoly();
    dtVcopy(p.targetPos, p.corridor.getTarget());
}

void NavCrowd::ResetTarget(int id) {
    Plan& p = Cold(id);
    p.targetRef = 0;
    dtVset(p.targetPos, 0, 0, 0);
    dtVset(drive_[Slot(id)].dvel, 0, 0, 0);
    p.pathRequest = DT_PATHQ_INVALID;
    p.replan = false;
    p.target = Target::None;
}

// --- the step -----------------------------------------------------------------------------------

void NavCrowd::Update(float dt) {
    if (!query_) return;
    revision_ = mesh_->revision();
    BuildGrid();
    const std::vector<int>& order = grid_.order();
    const int n = static_cast<int>(order.size());
    Jobs::For(n, 128, [&](int b, int e) {
        for (int k = b; k < e; ++k) FindNeighbours(order[static_cast<size_t>(k)]);
    });
    UpdatePathQueue();
    OptimizeTopology();
    topologyNext_ = -1;
    topologyBest_ = 0;
    // Paths are checked in order first: an agent put back onto the mesh has moved before any
    // neighbour steers by it.
    pathOk_.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int id = order[static_cast<size_t>(k)];
        Plan& p = Cold(id);
        pathOk_[static_cast<size_t>(k)] = CheckPath(id, p, dt, p.checked == revision_) ? 1 : 0;
    }
    // Each agent plans from what the others were at the start of the step, writing only its own.
    // The cold records are visited in grid order, so their addresses jump: fetched ahead.
    Jobs::For(n, 32, [&](int b, int e) {
        Worker& w = workers_[static_cast<size_t>(Jobs::WorkerIndex())];
        for (int k = b; k < e; ++k) {
            if (k + 2 < e) Prefetch(order[static_cast<size_t>(k + 2)], 0);
            if (k + 1 < e) Prefetch(order[static_cast<size_t>(k + 1)], 1);
            if (pathOk_[static_cast<size_t>(k)]) PlanAgent(order[static_cast<size_t>(k)], dt, w);
        }
    });
    for (int k = 0; k < n; ++k)
        if (pathOk_[static_cast<size_t>(k)]) MergePlan(order[static_cast<size_t>(k)]);
    Integrate(dt);
    ResolveOverlaps();
    Jobs::For(n, 64, [&](int b, int e) {
        dtNavMeshQuery* query = workers_[static_cast<size_t>(Jobs::WorkerIndex())].query;
        for (int k = b; k < e; ++k) {
            if (k + 2 < e) Prefetch(order[static_cast<size_t>(k + 2)], 0);
            if (k + 1 < e) Prefetch(order[static_cast<size_t>(k + 1)], 1);
            MoveAgent(order[static_cast<size_t>(k)], query);
        }
    });
}

void NavCrowd::Prefetch(int id, int stage) const {
    const Plan& p = Cold(id);
    if (stage == 0) {
        const char* at = reinterpret_cast<const char*>(&p);
        for (size_t off = 0; off < offsetof(Plan, boundary); off += 64) __builtin_prefetch(at + off);
    } else {
        if (const dtPolyRef* path = p.corridor.getPath()) __builtin_prefetch(path);
        // The walls the avoidance will read: the boundary's centre, then 7 floats a segment.
        const char* walls = reinterpret_cast<const char*>(&p.boundary);
        const int bytes = 12 + p.walls * 7 * static_cast<int>(sizeof(float));
        for (int off = 0; off < bytes; off += 64) __builtin_prefetch(walls + off);
    }
}

void NavCrowd::BuildGrid() {
    points_.clear();
    float range = 0;
    for (int i = 0; i < slots_; ++i) {
        if (drive_[Slot(i)].state != kWalking) continue;
        const Body& b = body_[Slot(i)];
        points_.push_back({b.pos[0], b.pos[2], b.pos[1], b.height, i});
        range = std::max(range, Range(b.radius));
    }
    // Cells as wide as the largest query range: a query reads at most three cells a side.
    grid_.Build(points_.data(), static_cast<int>(points_.size()), range, tileSize_);
}

void NavCrowd::FindNeighbours(int id) {
    const Body& a = body_[Slot(id)];
    const float range = Range(a.radius), range2 = range * range;
    const float ax = a.pos[0], ay = a.pos[1], az = a.pos[2], ah = a.height;
    // Kept in locals while the grid is walked: the compiler need not reload them.
    int count = 0;
    int ids[kMaxNeighbours];
    float dist[kMaxNeighbours];
    grid_.ForEachNear(ax, az, range, [&](const NavCrowdGrid::Point& b) {
        const float dx = ax - b.x, dz = az - b.z;
        const float d = dx * dx + dz * dz;
        if (d > range2 || b.id == id || std::fabs(ay - b.y) >= (ah + b.height) * 0.5f) return;
        // Nearest first; equal distances by slot, so the list does not depend on the visit order.
        int k = count;
        while (k > 0 && (d < dist[k - 1] || (d == dist[k - 1] && b.id < ids[k - 1]))) --k;
        if (k >= kMaxNeighbours) return;
        for (int m = std::min(count, kMaxNeighbours - 1); m > k; --m) {
            dist[m] = dist[m - 1];
            ids[m] = ids[m - 1];
        }
        dist[k] = d;
        ids[k] = b.id;
        count = std::min(count + 1, kMaxNeighbours);
    });
    Neighbours& n = neis_[Slot(id)];
    n.count = count;
    std::copy(ids, ids + count, n.ids);
}

void NavCrowd::UpdatePathQueue() {
    if (waiting_.empty()) return;
    // The agents that waited longest go first.
    int queue[kQueueSubmitsPerStep];
    int queued = 0;
    for (int id : waiting_) {
        const Plan& p = Cold(id);
        if (p.target != Target::WaitingForQueue || drive_[Slot(id)].state != kWalking) continue;
        int k = queued;
        while (k > 0 && p.replanTime > Cold(queue[k - 1]).replanTime) --k;
        if (k >= kQueueSubmitsPerStep) continue;
        for (int m = std::min(queued, kQueueSubmitsPerStep - 1); m > k; --m) queue[m] = queue[m - 1];
        queue[k] = id;
        queued = std::min(queued + 1, kQueueSubmitsPerStep);
    }
    for (int i = 0; i < queued; ++i) {
        Plan& p = Cold(queue[i]);
        p.pathRequest = pathQueue_.request(p.corridor.getLastPoly(), p.targetRef, p.corridor.getTarget(), p.targetPos,
                                           &filter_);
        if (p.pathRequest != DT_PATHQ_INVALID) p.target = Target::WaitingForPath;
    }
    {
        LibraryClock::Scope lib(LibraryClock::Detour);
        pathQueue_.update(kQueueItersPerStep);
    }

    for (int id : waiting_) {
        Plan& p = Cold(id);
        if (p.target != Target::WaitingForPath) continue;
        const dtStatus status = pathQueue_.getRequestStatus(p.pathRequest);
        if (dtStatusFailed(status)) {
            // Search failed: try again while the target is still somewhere.
            p.pathRequest = DT_PATHQ_INVALID;
            p.target = p.targetRef ? Target::Requesting : Target::Failed;
            p.replanTime = 0;
            continue;
        }
        if (!dtStatusSucceed(status)) continue;
        const dtPolyRef* path = p.corridor.getPath();
        const int npath = p.corridor.getPathCount();
        float targetPos[3];
        dtVcopy(targetPos, p.targetPos);
        dtPolyRef* res = pathResult_.data();
        const int maxRes = static_cast<int>(pathResult_.size());
        int nres = 0;
        const dtStatus got = pathQueue_.getPathResult(p.pathRequest, res, &nres, maxRes);
        bool valid = !dtStatusFailed(got) && nres > 0 && npath > 0;
        p.partial = dtStatusDetail(got, DT_PARTIAL_RESULT);
        // The search started at the end of the corridor as it was when asked; the agent walked
        // on since, so what it walked of the old corridor goes in front.
        if (valid && path[npath - 1] != res[0]) valid = false;
        if (valid) {
            if (npath > 1) {
                if ((npath - 1) + nres > maxRes) nres = maxRes - (npath - 1);
                std::memmove(res + npath - 1, res, sizeof(dtPolyRef) * static_cast<size_t>(nres));
                std::memcpy(res, path, sizeof(dtPolyRef) * static_cast<size_t>(npath - 1));
                nres += npath - 1;
                // Remove the places where the path goes out and straight back.
                for (int j = 0; j < nres; ++j) {
                    if (j - 1 >= 0 && j + 1 < nres && res[j - 1] == res[j + 1]) {
                        std::memmove(res + (j - 1), res + (j + 1), sizeof(dtPolyRef) * static_cast<size_t>(nres - (j + 1)));
                        nres -= 2;
                        j -= 2;
                    }
                }
            }
            if (res[nres - 1] != p.targetRef) {
                // Partial: the end point goes inside the last polygon reached.
                float nearest[3];
                if (dtStatusSucceed(query_->closestPointOnPoly(res[nres - 1], targetPos, nearest, nullptr)))
                    dtVcopy(targetPos, nearest);
                else
                    valid = false;
            }
        }
        if (valid) {
            p.corridor.setCorridor(targetPos, res, nres);
            p.ResetWalls();
            p.target = Target::Valid;
        } else {
            p.target = Target::Failed;
        }
        p.replanTime = 0;
    }
    // Keep those still waiting, in order.
    size_t kept = 0;
    for (int id : waiting_) {
        Plan& p = Cold(id);
        if (p.target == Target::WaitingForQueue || p.target == Target::WaitingForPath)
            waiting_[kept++] = id;
        else
            p.queued = false;
    }
    waiting_.resize(kept);
}

void NavCrowd::OptimizeTopology() {
    const int id = topologyNext_;
    if (id < 0 || drive_[Slot(id)].state != kWalking) return;
    Plan& p = Cold(id);
    if (p.target == Target::None) return;
    LibraryClock::Scope lib(LibraryClock::Detour);
    p.corridor.optimizePathTopology(query_, &filter_);
    p.topologyTime = 0;
}

void NavCrowd::PlanAgent(int id, float dt, Worker& w) {
    Plan& p = Cold(id);
    dtNavMeshQuery* query = w.query;
    // Polygon refs only go stale when tiles are rebuilt: an agent whose refs were all checked
    // since the last rebuild skips the validity queries (they would all pass).
    const bool clean = p.checked == revision_;
    if (p.target == Target::Requesting) QuickSearch(id, p, query);
    const Body& b = body_[Slot(id)];
    const float range = Range(b.radius);
    // The walls nearby, refreshed after a quarter of the range walked or when the mesh changed.
    const float refresh = range * 0.25f;
    if (dtVdist2DSqr(b.pos, p.wallsAt) > refresh * refresh || (!clean && !p.boundary.isValid(query, &filter_)))
        p.UpdateWalls(b.pos, range, query, &filter_);
    if (!clean && AllValid(p)) p.checked = revision_;
    const float* goal = nullptr;
    if (p.target != Target::None) {
        Corners& c = w.corners;
        {
            LibraryClock::Scope lib(LibraryClock::Detour);
            c.count = p.corridor.findCorners(c.verts, c.flags, c.polys, kMaxCorners, query, &filter_);
        }
        p.endSeen = c.count > 0 && (c.flags[c.count - 1] & DT_STRAIGHTPATH_END);
        if (p.endSeen) dtVcopy(p.endAt, &c.verts[(c.count - 1) * 3]);
        // Cut the corner after next when it is in sight.
        if (c.count > 0) {
            LibraryClock::Scope lib(LibraryClock::Detour);
            p.corridor.optimizePathVisibility(&c.verts[std::min(1, c.count - 1) * 3], range, query, &filter_);
        }
        Steer(id, c);
        // The end straight ahead: walls through or behind it must not hold the agent off it.
        if (c.count == 1 && (c.flags[0] & DT_STRAIGHTPATH_END)) goal = c.verts;
        p.topologyTime += dt;
    } else {
        p.endSeen = false;
    }
    Avoid(id, p, goal, w.avoidance);
}

// What a plan leaves for the whole crowd, taken in grid order: the path queue and the one
// corridor whose topology is tidied next step.
void NavCrowd::MergePlan(int id) {
    Plan& p = Cold(id);
    if (p.target == Target::WaitingForQueue && !p.queued) {
        waiting_.push_back(id);
        p.queued = true;
    }
    if (p.target != Target::None && p.topologyTime >= kTopologyDelay && p.topologyTime > topologyBest_) {
        topologyBest_ = p.topologyTime;
        topologyNext_ = id;
    }
}

bool NavCrowd::AllValid(Plan& p) {
    const dtPolyRef* path = p.corridor.getPath();
    for (int i = 0; i < p.corridor.getPathCount(); ++i)
        if (!query_->isValidPolyRef(path[i], &filter_)) return false;
    if (p.target != Target::None && p.target != Target::Failed && !query_->isValidPolyRef(p.targetRef, &filter_))
        return false;
    return p.boundary.isValid(query_, &filter_);
}

bool NavCrowd::CheckPath(int id, Plan& p, float dt, bool clean) {
    Body& b = body_[Slot(id)];
    p.replanTime += dt;
    bool replan = false;
    dtPolyRef agentRef = p.corridor.getFirstPoly();
    float agentPos[3];
    dtVcopy(agentPos, b.pos);
    if (!clean && !query_->isValidPolyRef(agentRef, &filter_)) {
        // The polygon under the agent went (carving): back onto the nearest one.
        float nearest[3];
        dtVcopy(nearest, agentPos);
        agentRef = 0;
        query_->findNearestPoly(b.pos, placeExtents_, &filter_, &agentRef, nearest);
        dtVcopy(agentPos, nearest);
        if (!agentRef) {
            p.corridor.reset(0, agentPos);
            p.partial = false;
            p.ResetWalls();
            p.endSeen = false;
            drive_[Slot(id)].state = kInvalid;
            return false;
        }
        p.corridor.fixPathStart(agentRef, agentPos);
        p.ResetWalls();
        dtVcopy(b.pos, agentPos);
        replan = true;
    }
    if (p.target == Target::None) return true;
    if (p.target != Target::Failed) {
        if (!clean && !query_->isValidPolyRef(p.targetRef, &filter_)) {
            float nearest[3];
            dtVcopy(nearest, p.targetPos);
            p.targetRef = 0;
            query_->findNearestPoly(p.targetPos, placeExtents_, &filter_, &p.targetRef, nearest);
            dtVcopy(p.targetPos, nearest);
            replan = true;
        }
        if (!p.targetRef) {
            p.corridor.reset(agentRef, agentPos);
            p.partial = false;
            p.target = Target::None;
        }
    }
    if (!clean && !p.corridor.isValid(kCheckLookAhead, query_, &filter_)) replan = true;
    // Near the end of a path that stops short: look again now and then.
    if (p.target == Target::Valid && p.replanTime > kReplanDelay && p.corridor.getPathCount() < kCheckLookAhead &&
        p.corridor.getLastPoly() != p.targetRef)
        replan = true;
    if (replan && p.target != Target::None) {
        p.pathRequest = DT_PATHQ_INVALID;
        p.replan = true;
        p.target = p.targetRef ? Target::Requesting : Target::Failed;
    }
    return true;
}

void NavCrowd::QuickSearch(int id, Plan& p, dtNavMeshQuery* query) {
    const Body& b = body_[Slot(id)];
    const dtPolyRef* path = p.corridor.getPath();
    const int npath = p.corridor.getPathCount();
    if (npath <= 0) {
        p.target = Target::Failed;
        return;
    }
    // A few search iterations towards the target now; the path queue finishes the job.
    LibraryClock::Scope lib(LibraryClock::Detour);
    dtPolyRef reqPath[kQuickPath];
    int reqCount = 0;
    float reqPos[3];
    query->initSlicedFindPath(path[0], p.targetRef, b.pos, p.targetPos, &filter_);
    query->updateSlicedFindPath(kQuickIters, nullptr);
    // While replanning, the new start joins the old corridor where it can.
    dtStatus status = p.replan ? query->finalizeSlicedFindPathPartial(path, npath, reqPath, &reqCount, kQuickPath)
                               : query->finalizeSlicedFindPath(reqPath, &reqCount, kQuickPath);
    if (!dtStatusFailed(status) && reqCount > 0) {
        if (reqPath[reqCount - 1] != p.targetRef) {
            status = query->closestPointOnPoly(reqPath[reqCount - 1], p.targetPos, reqPos, nullptr);
            if (dtStatusFailed(status)) reqCount = 0;
        } else {
            dtVcopy(reqPos, p.targetPos);
        }
    } else {
        reqCount = 0;
    }
    if (!reqCount) {
        dtVcopy(reqPos, b.pos);
        reqPath[0] = path[0];
        reqCount = 1;
    }
    p.corridor.setCorridor(reqPos, reqPath, reqCount);
    p.ResetWalls();
    p.partial = false;
    if (reqPath[reqCount - 1] == p.targetRef) {
        p.target = Target::Valid;
        p.replanTime = 0;
    } else {
        p.target = Target::WaitingForQueue;  // longer or maybe unreachable: a full search
    }
}

void NavCrowd::Steer(int id, const Corners& c) {
    const Body& b = body_[Slot(id)];
    Drive& d = drive_[Slot(id)];
    float dvel[3] = {0, 0, 0};
    if (c.count > 0) {
        // Towards the next corner, bent ahead towards the one after (turns are anticipated).
        const float* p0 = &c.verts[0];
        const float* p1 = &c.verts[std::min(1, c.count - 1) * 3];
        float dir0[3], dir1[3];
        dtVsub(dir0, p0, b.pos);
        dtVsub(dir1, p1, b.pos);
        dir0[1] = 0;
        dir1[1] = 0;
        const float len0 = dtVlen(dir0);
        const float len1 = dtVlen(dir1);
        if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
        dvel[0] = dir0[0] - dir1[0] * len0 * 0.5f;
        dvel[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        dtVnormalize(dvel);
    }
    // Slower within two radii of the end of the path.
    const float slowDown = b.radius * 2;
    float toGoal = slowDown;
    if (c.count > 0 && (c.flags[c.count - 1] & DT_STRAIGHTPATH_END))
        toGoal = std::min(dtVdist2D(b.pos, &c.verts[(c.count - 1) * 3]), slowDown);
    d.desiredSpeed = d.maxSpeed;
    dtVscale(dvel, dvel, d.desiredSpeed * (toGoal / slowDown));

    // Away from the neighbours, more the closer they are.
    const Neighbours& n = neis_[Slot(id)];
    const float sepDist = Range(b.radius);
    const float invSep = 1.0f / sepDist;
    float w = 0;
    float disp[3] = {0, 0, 0};
    for (int j = 0; j < n.count; ++j) {
        const Body& o = body_[Slot(n.ids[j])];
        float diff[3];
        dtVsub(diff, b.pos, o.pos);
        diff[1] = 0;
        const float distSqr = dtVlenSqr(diff);
        if (distSqr < 0.00001f || distSqr > sepDist * sepDist) continue;
        const float dist = std::sqrt(distSqr);
        const float weight = kCrowdSeparationWeight * (1.0f - dtSqr(dist * invSep));
        dtVmad(disp, disp, diff, weight / dist);
        w += 1.0f;
    }
    if (w > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / w);
        const float speedSqr = dtVlenSqr(dvel);
        const float desiredSqr = dtSqr(d.desiredSpeed);
        if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
    }
    dtVcopy(d.dvel, dvel);
}

void NavCrowd::Avoid(int id, const Plan& p, const float* goal, dtObstacleAvoidanceQuery* avoidance) {
    const Body& b = body_[Slot(id)];
    Drive& d = drive_[Slot(id)];
    // Nothing to sample without speed: every sample would be at rest.
    if (!(d.desiredSpeed > 0)) {
        dtVset(d.nvel, 0, 0, 0);
        return;
    }
    avoidance->reset();
    const Neighbours& n = neis_[Slot(id)];
    for (int j = 0; j < n.count; ++j) {
        const Body& o = body_[Slot(n.ids[j])];
        // The neighbour's desired velocity of the last step: the same whichever agent plans first.
        avoidance->addCircle(o.pos, o.radius, o.vel, &sideVel_[Slot(n.ids[j]) * 3]);
    }
    for (int j = 0; j < p.walls; ++j) {
        const float* s = p.boundary.getSegment(j);
        if (dtTriArea2D(b.pos, s, s + 3) < 0.0f) continue;  // walls seen from behind
        if (goal && WallAtOrPastEnd(b.pos, goal, s, s + 3)) continue;
        avoidance->addSegment(s, s + 3);
    }
    LibraryClock::Scope lib(LibraryClock::Detour);
    avoidance->sampleVelocityAdaptive(b.pos, b.radius, d.desiredSpeed, b.vel, d.dvel, d.nvel, &avoidParams_);
}

void NavCrowd::Integrate(float dt) {
    for (int i = 0; i < slots_; ++i) {
        Drive& d = drive_[Slot(i)];
        if (d.state != kWalking) continue;
        Body& b = body_[Slot(i)];
        // The change of velocity is bounded by the acceleration.
        const float maxDelta = d.maxAcceleration * dt;
        float dv[3];
        dtVsub(dv, d.nvel, b.vel);
        const float ds = dtVlen(dv);
        if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
        dtVadd(b.vel, b.vel, dv);
        if (dtVlen(b.vel) > 0.0001f)
            dtVmad(b.pos, b.pos, b.vel, dt);
        else
            dtVset(b.vel, 0, 0, 0);
        dtVcopy(&sideVel_[Slot(i) * 3], d.dvel);
    }
}

void NavCrowd::ResolveOverlaps() {
    for (int iter = 0; iter < kOverlapIterations; ++iter) {
        for (int i = 0; i < slots_; ++i) {
            float* disp = &disp_[Slot(i) * 3];
            dtVset(disp, 0, 0, 0);
            if (drive_[Slot(i)].state != kWalking) continue;
            const Body& a = body_[Slot(i)];
            const Neighbours& n = neis_[Slot(i)];
            float w = 0;
            for (int j = 0; j < n.count; ++j) {
                const int other = n.ids[j];
                const Body& o = body_[Slot(other)];
                float diff[3];
                dtVsub(diff, a.pos, o.pos);
                diff[1] = 0;
                float dist = dtVlenSqr(diff);
                const float reach = a.radius + o.radius;
                if (dist > reach * reach) continue;
                dist = std::sqrt(dist);
                float pen;
                if (dist < 0.0001f) {
                    // On top of each other: opposite sides across the desired velocity.
                    const float* dv = drive_[Slot(i)].dvel;
                    if (i > other)
                        dtVset(diff, -dv[2], 0, dv[0]);
                    else
                        dtVset(diff, dv[2], 0, -dv[0]);
                    pen = 0.01f;
                } else {
                    pen = (1.0f / dist) * ((reach - dist) * 0.5f) * kOverlapResolve;
                }
                dtVmad(disp, disp, diff, pen);
                w += 1.0f;
            }
            if (w > 0.0001f) dtVscale(disp, disp, 1.0f / w);
        }
        for (int i = 0; i < slots_; ++i)
            if (drive_[Slot(i)].state == kWalking) dtVadd(body_[Slot(i)].pos, body_[Slot(i)].pos, &disp_[Slot(i) * 3]);
    }
}

void NavCrowd::MoveAgent(int id, dtNavMeshQuery* query) {
    if (drive_[Slot(id)].state != kWalking) return;
    Plan& p = Cold(id);
    Body& b = body_[Slot(id)];
    // Along the mesh surface: walls stop the move, the height follows the floor.
    {
        LibraryClock::Scope lib(LibraryClock::Detour);
        p.corridor.movePosition(b.pos, query, &filter_);
    }
    dtVcopy(b.pos, p.corridor.getPos());
    if (p.target == Target::None) {
        p.corridor.reset(p.corridor.getFirstPoly(), b.pos);
        p.partial = false;
    }
}

}  // namespace rescate
