#pragma once
// Shows the scene's interstitial when its object is created (a screen that earns one).
#include "platform/core/Behaviour.h"

namespace rescate {

class BuscaIterestitial : public Behaviour {
    RESCATE_CLASS(BuscaIterestitial, Behaviour)
public:
    void Start() override;
};

}  // namespace rescate
