/*
 * Turns a press on a control into a message and, optionally, a held virtual button, then ends the
 * hold on release. pressed_ marks a hold in progress, so OnPointerUp and OnDisable end it once
 * between them, whichever comes first.
 */
#include "platform/ui/TouchButton.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate::ui {

RESCATE_REFLECT(TouchButton) {
    r.field("target", &TouchButton::target);
    r.field("pressMessage", &TouchButton::pressMessage);
    r.field("releaseMessage", &TouchButton::releaseMessage);
    r.field("heldButton", &TouchButton::heldButton);
}

void TouchButton::Send(Name msg) {
    if (msg.empty()) return;
    // An unset target means the button's own object; a set one whose object is gone gives null.
    GameObject* to = target.unset() ? &gameObject() : target.get();
    if (!to) return;  // the target (a player that died) is gone: nothing to tell
    if (!to->SendMessage(msg))
        Log::Warn("Touch button " + transform().Path() + ": nothing on " + to->transform().Path() + " answers '" +
                  msg.str() + "'");
}

bool TouchButton::OnPointerDown(const UiPointer&) {
    if (!IsInteractable()) return false;
    pressed_ = true;
    if (!heldButton.empty()) Input::Of(world()).SetVirtualButton(heldButton, true);
    // The message may destroy this button, so after Send only the local handle is touched; a false
    // result then declines to hold the pointer.
    Ref<TouchButton> self(this);
    Send(pressMessage);
    return self.alive();
}

void TouchButton::OnPointerUp(const UiPointer&, bool, bool) {
    if (!pressed_) return;
    // Cleared before sending, so a release message that disables the button does not end the hold
    // twice.
    pressed_ = false;
    if (!heldButton.empty()) Input::Of(world()).SetVirtualButton(heldButton, false);
    Send(releaseMessage);
}

void TouchButton::OnDisable() {
    if (pressed_) {
        pressed_ = false;
        if (!heldButton.empty()) Input::Of(world()).SetVirtualButton(heldButton, false);
        // Hidden mid-press: end the hold, or a sprint or aim it started would never stop.
        if (!destroyed()) Send(releaseMessage);
    }
    Selectable::OnDisable();
}

}  // namespace rescate::ui
