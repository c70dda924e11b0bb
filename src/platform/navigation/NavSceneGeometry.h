#pragma once
// Gathers the walkable static geometry of the loaded scene (see NavigationSystem.h for what
// counts).
#include <cstdint>

#include "platform/navigation/NavGeometry.h"

namespace rescate {

class World;

void GatherNavGeometry(World& world, uint32_t layerMask, NavGeometry& out);

}  // namespace rescate
