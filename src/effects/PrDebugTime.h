#pragma once
// Holds the game's time scale at TimeSpeed every frame (slow motion for tuning a level).
#include "platform/core/Behaviour.h"

namespace rescate {

class PrDebugTime : public Behaviour {
    RESCATE_CLASS(PrDebugTime, Behaviour)
public:
    float TimeSpeed = 1;

    void Update() override;
};

}  // namespace rescate
