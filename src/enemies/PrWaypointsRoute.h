#pragma once
// A patrol or tower-defence route: its points in walking order and the base waiting time at
// each. Enemies copy it at creation; it does nothing at run time.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrWaypointsRoute : public Behaviour {
    RESCATE_CLASS(PrWaypointsRoute, Behaviour)
public:
    std::vector<Ref<GameObject>> waypoints;
    float timeToWait = 3;           // seconds
    Ref<GameObject> waypointMesh;   // editor drawing only
    bool oneWayPath = false;        // editor drawing only: no line from the last point to the first
};

}  // namespace rescate
