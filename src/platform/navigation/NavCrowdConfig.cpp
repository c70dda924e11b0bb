#include "platform/navigation/NavCrowdConfig.h"

#include <cstring>

namespace rescate {

void ConfigureCrowd(dtCrowd& crowd) {
    // Medium quality adaptive sampling: the cost grows with neighbours, not with a big grid.
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof(p));
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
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
    // Agents steer around the neighbours within four radii (two body widths of room). The
    // steering work per agent grows with how many neighbours that range holds, so the same
    // level with four times the agents costs more than four times as much; with no
    // neighbours in range it grows a little under linearly. A shorter range would change
    // how early agents make way for each other.
    ap.collisionQueryRange = radius * 4.0f;
    ap.pathOptimizationRange = radius * 4.0f;
    ap.separationWeight = 2.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.obstacleAvoidanceType = 0;
    ap.queryFilterType = 0;
    return ap;
}

}  // namespace rescate
