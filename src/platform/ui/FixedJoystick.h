#pragma once
// The aiming and firing stick: it stays where it is designed; a press anywhere on it counts
// from its centre.
#include "platform/ui/Joystick.h"

namespace rescate::ui {

class FixedJoystick : public Joystick {
    RESCATE_CLASS(FixedJoystick, Joystick)
};

}  // namespace rescate::ui
