#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rescate {

// Turns its object at a steady rate (degrees per second about each axis).
class Rotator : public Behaviour {
    RESCATE_CLASS(Rotator, Behaviour)
public:
    Vec3 degreesPerSecond{0, 90, 0};
    void Update() override;
};

}  // namespace rescate
