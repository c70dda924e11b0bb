/*
 * Registers the route's four fields by name with the reflection system; there is no run-time
 * behaviour to go with them.
 */
#include "enemies/PrWaypointsRoute.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrWaypointsRoute) {
    r.field("waypoints", &PrWaypointsRoute::waypoints)
        .field("timeToWait", &PrWaypointsRoute::timeToWait)
        .field("waypointMesh", &PrWaypointsRoute::waypointMesh)
        .field("oneWayPath", &PrWaypointsRoute::oneWayPath);
}

}  // namespace rescate
