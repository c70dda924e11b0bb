#pragma once
// The main menu: money and experience shown, the training-gated buttons unlocked.
#include "platform/core/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rescate {

class ControladorMenu : public Behaviour {
    RESCATE_CLASS(ControladorMenu, Behaviour)
public:
    Ref<ui::Button> botonPlan;          // usable once the training is done
    Ref<ui::Button> botonsubterraneos;  // usable once the training is done
    Ref<ui::Text> Money;                // shows "dinero"
    Ref<ui::Text> Exp;                  // shows "EXP"

    void Start() override;
};

}  // namespace rescate
