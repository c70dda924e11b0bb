#include "frontend/PrDemoControl.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate {

RESCATE_REFLECT(PrDemoControl) {}

void PrDemoControl::Update() {
    if (Input::Of(world()).GetKeyDown(Key::Escape)) world().Quit();
}

}  // namespace rescate
