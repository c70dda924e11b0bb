#pragma once
// Escape leaves the game (on the menus that carry it).
#include "platform/core/Behaviour.h"

namespace rescate {

class PrDemoControl : public Behaviour {
    RESCATE_CLASS(PrDemoControl, Behaviour)
public:
    void Update() override;
};

}  // namespace rescate
