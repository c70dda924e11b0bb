#pragma once
// A title screen: any player's start button opens the scene at build index 1.
#include "platform/core/Behaviour.h"

namespace rescate {

class PRDemoLoad : public Behaviour {
    RESCATE_CLASS(PRDemoLoad, Behaviour)
public:
    void Update() override;
};

}  // namespace rescate
