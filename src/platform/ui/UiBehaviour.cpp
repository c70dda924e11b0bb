/*
 * Registers the common UI behaviour base with reflection, adding no fields.
 */
#include "platform/ui/UiBehaviour.h"

#include "platform/core/Reflect.h"

namespace rescate::ui {

RESCATE_REFLECT(UiBehaviour) {}

}  // namespace rescate::ui
