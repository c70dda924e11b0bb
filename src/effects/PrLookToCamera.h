#pragma once
// Keeps its object turned as the main camera is (a name plate or icon that always faces
// the player).
#include "platform/core/Behaviour.h"

namespace rescate {

class PrLookToCamera : public Behaviour {
    RESCATE_CLASS(PrLookToCamera, Behaviour)
public:
    void Update() override;
};

}  // namespace rescate
