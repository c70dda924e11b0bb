#include "platform/navigation/NavSceneGeometry.h"

#include "platform/core/World.h"

namespace rescate {

void GatherNavGeometry(World& world, uint32_t layerMask, NavGeometry& out) {
    (void)world;
    (void)layerMask;
    (void)out;
}

}  // namespace rescate
