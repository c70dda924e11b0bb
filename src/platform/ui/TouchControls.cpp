/*
 * Answers whether a touch-only control shows, from its own flag or the input system's touch state.
 */
#include "platform/ui/TouchControls.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate::ui {

RESCATE_REFLECT(TouchControls) { r.field("alwaysShown", &TouchControls::alwaysShown); }

bool TouchControls::shown() const {
    if (alwaysShown) return true;
    const Input* in = world().system<Input>();
    // Without an input system the control stays hidden.
    return in && in->touchInUse();
}

}  // namespace rescate::ui
