#pragma once
// How many traps are awake in a world: the autopilot looks for the traps it stands in only when
// there is one, instead of searching every object of a crowded level each frame.
#include "platform/core/World.h"
#include "platform/core/WorldSystem.h"

namespace rescate {

class TrapCensus : public WorldSystem {
public:
    static TrapCensus& Of(World& world) {
        if (TrapCensus* c = world.system<TrapCensus>()) return *c;
        return world.AddSystem<TrapCensus>();
    }
    int awake = 0;
};

}  // namespace rescate
