/*
 * A press arms the button; a release over it clicks, running the data-bound actions before the
 * code listeners.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflect.h"

namespace rescate::ui {

RESCATE_REFLECT(Button) {
    r.field("onClick", &Button::onClick);
    r.message<&Button::Click>("Click");
}

void Button::Click() {
    if (!IsInteractable()) return;
    ++clicks_;
    Ref<Button> self(this);
    InvokeAll(onClick, gameObject());
    // An action may have destroyed this button, and listeners_ with it.
    if (!self) return;
    // Copied so that a listener may add another without upsetting the loop.
    auto fns = listeners_;
    for (auto& fn : fns) fn();
}

bool Button::OnPointerDown(const UiPointer&) {
    if (!IsInteractable()) return false;
    pressed_ = true;
    return true;
}

void Button::OnPointerUp(const UiPointer&, bool over, bool cancelled) {
    bool was = pressed_;
    pressed_ = false;
    if (was && over && !cancelled) Click();
}

}  // namespace rescate::ui
