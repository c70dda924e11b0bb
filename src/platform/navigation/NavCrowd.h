#pragma once
// The crowd that moves agents along their Detour corridors: path following with turn
// anticipation and shortcuts, separation and velocity-sampled avoidance between agents and
// walls, and overlap resolution, with the steering of NavCrowdConfig.
//
// Laid out for the cache: what every pass over the neighbours reads (position, velocity,
// radius, desired velocity, neighbour list) sits in small arrays by slot; the corridor and the
// wall boundary of each agent are touched in two passes per step only (plan: path checks,
// walls, corners, shortcuts, steering and avoidance; then move along the mesh), visited block
// by block of the neighbour grid so that nearby agents read the same mesh tiles one after
// another. Steady steps do not allocate.
//
// Differences from dtCrowd: the avoidance reads each neighbour's desired velocity of the last
// step (so the result does not depend on which agent plans first); an agent's six nearest
// neighbours are picked from all agents in range (dtCrowd looks at 32 grid entries at most);
// agents off the mesh are not obstacles; no off-mesh links and no velocity targets.
#include <DetourLocalBoundary.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>
#include <DetourPathQueue.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Jobs.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavCrowdGrid.h"
#include "platform/navigation/NavMesh.h"

namespace rescate {

class NavCrowd {
public:
    static constexpr int kMaxNeighbours = 6;
    static constexpr int kMaxCorners = 4;

    enum class Target : uint8_t { None, Failed, Valid, Requesting, WaitingForQueue, WaitingForPath };

    struct AgentParams {
        float radius = 0.5f;
        float height = 2.0f;
        float maxSpeed = 3.5f;
        float maxAcceleration = 8.0f;
    };

    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // `maxAgentRadius` sizes the box agents are placed in; `capacity` is a first reservation.
    // The crowd walks `mesh` (which must outlive it) and notices its carving by its revision.
    bool Init(const NavMesh& mesh, float maxAgentRadius, int capacity);

    // A slot for a new agent, placed on the mesh point nearest `pos` (not walking when there is
    // none). Slots stay until removed; -1 before Init.
    int Add(const Vec3& pos, const AgentParams& params);
    void Remove(int id);
    int agentCount() const { return live_; }
    void SetParams(int id, const AgentParams& params);

    // One step of `dt` seconds for every agent.
    void Update(float dt);

    bool IsWalking(int id) const { return drive_[Slot(id)].state == kWalking; }
    Vec3 position(int id) const;
    Vec3 velocity(int id) const;
    // Sets the current velocity (and this step's planned one).
    void SetVelocity(int id, const Vec3& v);
    // Zeroes the current, desired and planned velocities.
    void Halt(int id);
    // Puts the agent at `pos` on polygon `ref`, at rest, keeping its move target.
    void Warp(int id, dtPolyRef ref, const Vec3& pos);

    // Follows `polys` to `end`; `targetRef` is the polygon the agent is really after (a partial
    // corridor does not reach it, and replanning tries again for it).
    void SetPath(int id, const Vec3& end, const dtPolyRef* polys, int count, dtPolyRef targetRef);
    // Slides the end of the corridor over the mesh towards `target`; `end` is where it got.
    bool SlideEnd(int id, const Vec3& target, Vec3& end);
    // Takes the corridor's current end as the target.
    void TargetCorridorEnd(int id);
    void ResetTarget(int id);

    Target targetState(int id) const { return Cold(id).target; }
    dtPolyRef targetRef(int id) const { return Cold(id).targetRef; }
    const dtPathCorridor& corridor(int id) const { return Cold(id).corridor; }
    // The Detour query of the thread running this job, for read-only searches on the mesh.
    dtNavMeshQuery* workerQuery() const { return workers_[static_cast<size_t>(Jobs::WorkerIndex())].query; }
    // Whether the end of the path was among the next corners at the last step, and where.
    bool EndInSight(int id, Vec3& end) const;

private:
    static constexpr uint8_t kFree = 0, kInvalid = 1, kWalking = 2;

    // Read by the neighbours of an agent in every pass.
    struct Body {
        float pos[3];
        float radius;
        float vel[3];
        float height;
    };
    // The agent's own steering state.
    struct Drive {
        float dvel[3];
        float desiredSpeed;
        float nvel[3];
        float maxSpeed;
        float maxAcceleration;
        uint8_t state;
    };
    struct Neighbours {
        int count;
        int ids[kMaxNeighbours];
    };
    // The next straight corners of a corridor, as Detour's straight path gives them.
    struct Corners {
        float verts[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        dtPolyRef polys[kMaxCorners];
        int count;
    };
    // Per agent, touched by the plan and move passes only. The first two cache lines hold what
    // every step reads (the first one all the move pass needs); the wall boundary comes last and
    // is read only near walls or when refreshed.
    struct alignas(64) Plan {
        dtPathCorridor corridor;
        dtPolyRef targetRef = 0;
        uint32_t checked = 0;  // mesh revision at which every polygon the agent holds was valid
        float replanTime = 0;
        float topologyTime = 0;
        int16_t walls = 0;  // boundary segment count
        Target target = Target::None;
        bool replan = false;
        bool partial = false;
        bool queued = false;  // in waiting_
        bool endSeen = false; // the path's end was among the corners of the last step
        float targetPos[3] = {};
        dtPathQueueRef pathRequest = DT_PATHQ_INVALID;
        float wallsAt[3] = {};  // the boundary's centre
        float endAt[3] = {};
        alignas(64) dtLocalBoundary boundary;

        void ResetWalls();
        void UpdateWalls(const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter);
    };
    static constexpr int kChunk = 64;
    // What one thread needs of its own to plan and move agents: Detour's queries keep search
    // state inside them.
    struct Worker {
        dtNavMeshQuery* query = nullptr;
        dtObstacleAvoidanceQuery* avoidance = nullptr;
        Corners corners{};
    };

    size_t Slot(int id) const { return static_cast<size_t>(id); }
    Plan& Cold(int id) { return chunks_[Slot(id) / kChunk][Slot(id) % kChunk]; }
    const Plan& Cold(int id) const { return chunks_[Slot(id) / kChunk][Slot(id) % kChunk]; }
    void Grow(int slots);

    void BuildGrid();
    void FindNeighbours(int id);
    void UpdatePathQueue();
    void OptimizeTopology();
    void PlanAgent(int id, float dt, Worker& w);
    void MergePlan(int id);
    bool InitWorkers(dtNavMesh* nav);
    void FreeWorkers();
    bool CheckPath(int id, Plan& p, float dt, bool clean);
    bool AllValid(Plan& p);
    void Prefetch(int id, int stage) const;
    void QuickSearch(int id, Plan& p, dtNavMeshQuery* query);
    void Steer(int id, const Corners& c);
    // `goal`: the end of the path when it is the next corner, else null.
    void Avoid(int id, const Plan& p, const float* goal, dtObstacleAvoidanceQuery* avoidance);
    void Integrate(float dt);
    void ResolveOverlaps();
    void MoveAgent(int id, dtNavMeshQuery* query);

    const NavMesh* mesh_ = nullptr;
    uint32_t revision_ = 0;
    float tileSize_ = 8;  // metres
    dtNavMeshQuery* query_ = nullptr;
    dtObstacleAvoidanceQuery* avoidance_ = nullptr;
    dtPathQueue pathQueue_;
    dtQueryFilter filter_;
    dtObstacleAvoidanceParams avoidParams_{};
    float placeExtents_[3] = {1, 0.75f, 1};

    std::vector<Body> body_;
    std::vector<Drive> drive_;
    std::vector<Neighbours> neis_;
    std::vector<float> sideVel_;  // each agent's desired velocity of the last step, for its neighbours
    std::vector<float> disp_;
    std::vector<std::unique_ptr<Plan[]>> chunks_;
    std::vector<int> free_;
    std::vector<int> waiting_;  // agents waiting for the path queue, in the order they asked
    std::vector<NavCrowdGrid::Point> points_;
    std::vector<Worker> workers_;  // the first one is query_ and avoidance_
    std::vector<uint8_t> pathOk_;  // per agent of the step, in grid order
    std::vector<dtPolyRef> pathResult_;
    NavCrowdGrid grid_;
    int slots_ = 0;
    int live_ = 0;
    int topologyNext_ = -1;
    float topologyBest_ = 0;
};

}  // namespace rescate
