/*
 * Turns a pointer's offset from the stick's centre into a vector no longer than 1 and writes it to
 * the named virtual axes. Input handlers change input_ and then call Publish; OnUiLayout measures
 * the radius and rest centre they rely on and moves the handle to show input_.
 */
#include "platform/ui/Joystick.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

RESCATE_ENUM_NAMES(rescate::ui::JoystickAxes, "Both", "Horizontal", "Vertical");

namespace rescate::ui {

RESCATE_REFLECT(Joystick) {
    r.field("handleRange", &Joystick::handleRange);
    r.field("deadZone", &Joystick::deadZone);
    r.field("axisOptions", &Joystick::axisOptions);
    r.field("background", &Joystick::background);
    r.field("handle", &Joystick::handle);
    r.field("horizontalAxis", &Joystick::horizontalAxis);
    r.field("verticalAxis", &Joystick::verticalAxis);
    r.field("heldButton", &Joystick::heldButton);
}

void Joystick::SetInput(Vec2 v) {
    if (held_) return;
    float m = glm::length(v);
    input_ = m > 1 ? v / m : v;
    Publish();
}

void Joystick::Publish() {
    Input& in = Input::Of(world());
    if (!horizontalAxis.empty()) in.SetVirtualAxis(horizontalAxis, input_.x);
    if (!verticalAxis.empty()) in.SetVirtualAxis(verticalAxis, input_.y);
    if (!heldButton.empty()) in.SetVirtualButton(heldButton, held_);
}

bool Joystick::OnPointerDown(const UiPointer& p) {
    held_ = true;
    centre_ = CentreFor(p.position);
    placeBackground_ = movesBackground();
    // The press counts as the first drag, so an off-centre touch steers at once; centre_ must be
    // set before it.
    OnPointerDrag(p);
    return true;
}

void Joystick::OnPointerDrag(const UiPointer& p) {
    Vec2 d = radius_ > 0 ? (p.position - centre_) / radius_ : Vec2(0, 0);
    if (axisOptions == JoystickAxes::Horizontal) d.y = 0;
    if (axisOptions == JoystickAxes::Vertical) d.x = 0;
    float m = glm::length(d);
    // Measured after the unused axis is dropped, and not rescaled: with a dead zone of 0.2, 0.19
    // gives 0 and 0.21 stays 0.21.
    if (m <= deadZone)
        d = {0, 0};
    else if (m > 1)
        d /= m;
    input_ = d;
    Publish();
}

void Joystick::OnPointerUp(const UiPointer&, bool, bool) {
    held_ = false;
    input_ = {0, 0};
    Publish();
    OnReleased();
}

void Joystick::OnDisable() {
    // A stick already at rest publishes nothing, so it does not overwrite the axes with zeros.
    if (held_ || input_ != Vec2(0, 0)) {
        held_ = false;
        input_ = {0, 0};
        Publish();
    }
}

void Joystick::OnUiLayout(const UiFrame& frame) {
    RectTransform* bg = background.get();
    if (bg) {
        Vec2 bgK = frame.k * bg->EffectiveScale();
        radius_ = 0.5f * std::fabs(bg->SizeIn(frame.local).x * bgK.x);
        // Placing needs the parent frame, so a press only sets the flag and the next layout moves
        // the background, once per press.
        if (held_ && placeBackground_) {
            bg->PlaceAt(centre_, frame);
            placeBackground_ = false;
        }
        Vec2 pivotLocal = bg->AnchorReference(frame.local) + bg->anchoredPosition + bg->TransformOffset();
        restCentre_ = frame.ToScreen(pivotLocal);
        if (RectTransform* h = handle.get()) {
            // Converts the pixel radius back to the background's own units; a zero scale has no
            // inverse, so the handle then stays centred.
            Vec2 radiusLocal = bgK.x != 0 && bgK.y != 0 ? Vec2(radius_ / std::fabs(bgK.x), radius_ / std::fabs(bgK.y))
                                                        : Vec2(0, 0);
            h->anchoredPosition = input_ * radiusLocal * handleRange - h->TransformOffset();
        }
    } else {
        UiRect s = frame.screen();
        radius_ = 0.5f * s.width();
        restCentre_ = s.center();
    }
    if (radius_ <= 0) radius_ = 1;
}

}  // namespace rescate::ui
