/*
 * Creates the missing mission and training entries when the menu starts, then shows the saved
 * totals and lets two buttons respond only if the saved training value is nonzero.
 */
#include "frontend/ControladorMenu.h"

#include "frontend/SavedProgress.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(ControladorMenu) {
    r.field("botonPlan", &ControladorMenu::botonPlan)
        .field("botonsubterraneos", &ControladorMenu::botonsubterraneos)
        .field("Money", &ControladorMenu::Money)
        .field("Exp", &ControladorMenu::Exp);
}

void ControladorMenu::Start() {
    SavedProgress p(world());
    p.SetIfAbsent(keys::kMission);
    p.SetIfAbsent(keys::kTraining);
    // Without a saved value the text keeps whatever the scene gave it.
    if (p.Has(keys::kMoney))
        if (ui::Text* t = Money.get()) t->SetText(std::to_string(p.Get(keys::kMoney)));
    if (p.Has(keys::kExperience))
        if (ui::Text* t = Exp.get()) t->SetText(std::to_string(p.Get(keys::kExperience)));
    bool trained = p.Get(keys::kTraining) != 0;
    for (ui::Button* b : {botonPlan.get(), botonsubterraneos.get()})
        if (b) b->interactable = trained;
}

}  // namespace rescate
