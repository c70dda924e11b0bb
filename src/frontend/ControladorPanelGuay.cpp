/*
 * Opens mission buttons 2 to 6 from the saved progress number when the panel starts; button 1 is
 * never touched here.
 */
#include "frontend/ControladorPanelGuay.h"

#include <algorithm>

#include "frontend/SavedProgress.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(ControladorPanelGuay) {
    r.field("botonMision1", &ControladorPanelGuay::botonMision1)
        .field("botonMision2", &ControladorPanelGuay::botonMision2)
        .field("botonMision3", &ControladorPanelGuay::botonMision3)
        .field("botonMision4", &ControladorPanelGuay::botonMision4)
        .field("botonMision5", &ControladorPanelGuay::botonMision5)
        .field("botonMision6", &ControladorPanelGuay::botonMision6);
}

// The result counts buttons, not missions, and stays within 0 to 5 even for a negative progress.
int ControladorPanelGuay::UnlockedAfterFirst(int mision) {
    // Finishing the last mission raises the progress to 6: every mission stays open.
    return std::clamp(mision, 0, 5);
}

void ControladorPanelGuay::Start() {
    ui::Button* later[] = {botonMision2.get(), botonMision3.get(), botonMision4.get(), botonMision5.get(),
                           botonMision6.get()};
    int open = UnlockedAfterFirst(SavedProgress(world()).Get(keys::kMission));
    // Index 0 is button 2: a progress of 2 makes buttons 2 and 3 usable and blocks 4 to 6.
    for (int i = 0; i < 5; ++i)
        if (later[i]) later[i]->interactable = i < open;
}

}  // namespace rescate
