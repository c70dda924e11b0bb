#include "platform/navigation/NavCrowdConfig.h"

namespace rescate {

dtObstacleAvoidanceParams CrowdAvoidanceParams() {
    // Detour's defaults, with fewer samples: 5 directions on 2 rings, one refinement.
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    return p;
}

void ConfigureCrowd(dtCrowd& crowd) {
    const dtObstacleAvoidanceParams p = CrowdAvoidanceParams();
    crowd.setObstacleAvoidanceParams(0, &p);
    crowd.getEditableFilter(0)->setIncludeFlags(1);
    crowd.getEditableFilter(0)->setExcludeFlags(0);
}

dtCrowdAgentParams CrowdAgentParams(float radius, float height, float maxSpeed, float maxAcceleration) {
    dtCrowdAgentParams ap{};
    ap.radius = radius;
    ap.height = height;
    ap.maxAcceleration = maxAcceleration;
    ap.maxSpeed = maxSpeed;
    // The steering cost per agent grows with the crowd's density: the avoidance samples
    // velocities against each neighbour in this range (six at most), and more neighbours are
    // looked up and pushed apart. On the benchmark level four times the agents (four times the
    // density) cost about five times as much; four times the agents at the same density cost
    // four times as much. A shorter range would change how early agents make way for each other.
    ap.collisionQueryRange = radius * kCrowdRangeRadii;
    ap.pathOptimizationRange = radius * kCrowdRangeRadii;
    ap.separationWeight = kCrowdSeparationWeight;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.obstacleAvoidanceType = 0;
    ap.queryFilterType = 0;
    return ap;
}

}  // namespace rescate
