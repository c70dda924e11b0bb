/*
 * Registers a joystick that adds no fields or behaviour to Joystick.
 */
#include "platform/ui/FixedJoystick.h"

#include "platform/core/Reflect.h"

namespace rescate::ui {

RESCATE_REFLECT(FixedJoystick) {}

}  // namespace rescate::ui
