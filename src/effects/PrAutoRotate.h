#pragma once
// Spins its object about its own axes (a pickup turning on the spot).
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rescate {

class PrAutoRotate : public Behaviour {
    RESCATE_CLASS(PrAutoRotate, Behaviour)
public:
    float Speed = 1;
    Vec3 Direction{0, 1, 0};  // degrees per second about each own axis, times Speed

    void Update() override;
};

}  // namespace rescate
