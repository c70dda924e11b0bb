#include "frontend/PrDemoControl.h"

#include "frontend/PrSettingsMenu.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate {

RESCATE_REFLECT(PrDemoControl) {}

void PrDemoControl::Update() {
    Input& in = Input::Of(world());
    if (!in.GetKeyDown(Key::Escape)) return;
    // Escape in an open settings menu closes that menu, not the game.
    if (auto* s = world().FindObjectOfType<PrSettingsMenu>(); s && s->OwnsEscape()) return;
    if (in.TakeMenuBack()) world().Quit();
}

}  // namespace rescate
