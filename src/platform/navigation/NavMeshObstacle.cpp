/*
 * Exposes the obstacle's settings to reflection and ties its enabled state to registration with
 * the world's NavigationSystem; no carving happens here.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"

RESCATE_ENUM_NAMES(rescate::NavMeshObstacle::Shape, "Cylinder", "Box");

namespace rescate {

RESCATE_REFLECT(NavMeshObstacle) {
    r.field("shape", &NavMeshObstacle::shape);
    r.field("center", &NavMeshObstacle::center);
    r.field("size", &NavMeshObstacle::size);
    r.field("radius", &NavMeshObstacle::radius);
    r.field("height", &NavMeshObstacle::height);
    r.field("carving", &NavMeshObstacle::carving);
    r.field("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold);
}

void NavMeshObstacle::OnEnable() {
    NavigationSystem::Of(world()).Register(*this);
}

void NavMeshObstacle::OnDisable() {
    // Looks the system up and tolerates its absence, so disabling an obstacle in a world without
    // one does nothing.
    if (auto* s = world().system<NavigationSystem>()) s->Unregister(*this);
}

}  // namespace rescate
