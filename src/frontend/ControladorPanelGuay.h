#pragma once
// The mission panel: a button per mission, unlocked by the saved "mision".
#include "platform/core/Behaviour.h"
#include "platform/ui/Button.h"

namespace rescate {

class ControladorPanelGuay : public Behaviour {
    RESCATE_CLASS(ControladorPanelGuay, Behaviour)
public:
    Ref<ui::Button> botonMision1, botonMision2, botonMision3, botonMision4, botonMision5, botonMision6;

    void Start() override;
    // How many of buttons 2 to 6 a progress value opens.
    static int UnlockedAfterFirst(int mision);
};

}  // namespace rescate
