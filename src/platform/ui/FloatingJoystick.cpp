/*
 * Shows the stick's background on a press and, while hideWhenReleased is set, hides it at the
 * start and on release.
 */
#include "platform/ui/FloatingJoystick.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate::ui {

RESCATE_REFLECT(FloatingJoystick) { r.field("hideWhenReleased", &FloatingJoystick::hideWhenReleased); }

void FloatingJoystick::Start() {
    // A stick already held when Start runs stays visible.
    if (hideWhenReleased && !held_)
        if (RectTransform* bg = background.get()) bg->gameObject().SetActive(false);
}

bool FloatingJoystick::OnPointerDown(const UiPointer& p) {
    // Shown whatever hideWhenReleased says, before the base class handles the press.
    if (RectTransform* bg = background.get()) bg->gameObject().SetActive(true);
    return Joystick::OnPointerDown(p);
}

void FloatingJoystick::OnReleased() {
    if (!hideWhenReleased) return;
    if (RectTransform* bg = background.get()) bg->gameObject().SetActive(false);
}

}  // namespace rescate::ui
