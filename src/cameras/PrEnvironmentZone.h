#pragma once
// A trigger volume tagged "EnvZone": a character walking in sets its camera's height.
#include "platform/core/Behaviour.h"

namespace rescate {

class PrEnvironmentZone : public Behaviour {
    RESCATE_CLASS(PrEnvironmentZone, Behaviour)
public:
    float CameraHeight = 10;  // metres, the follow camera's TargetHeight inside the zone
};

}  // namespace rescate
