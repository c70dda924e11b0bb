/*
 * Names Graphic's colour and raycast flag for reflection; the runtime tint stays out.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Reflect.h"

namespace rescate::ui {

RESCATE_REFLECT(Graphic) {
    r.field("color", &Graphic::color);
    r.field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace rescate::ui
