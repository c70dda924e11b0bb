#pragma once
// The movement stick: its object is the touch area; the stick appears centred where a press
// starts in it and hides again on release.
#include "platform/ui/Joystick.h"

namespace rescate::ui {

class FloatingJoystick : public Joystick {
    RESCATE_CLASS(FloatingJoystick, Joystick)
public:
    bool hideWhenReleased = true;

    void Start() override;
    bool OnPointerDown(const UiPointer& p) override;

protected:
    Vec2 CentreFor(Vec2 press) const override { return press; }
    bool movesBackground() const override { return true; }
    void OnReleased() override;
};

}  // namespace rescate::ui
