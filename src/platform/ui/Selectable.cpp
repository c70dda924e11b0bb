#include "platform/ui/Selectable.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate::ui {

RESCATE_REFLECT(Selectable) {
    r.field("interactable", &Selectable::interactable);
    r.field("targetGraphic", &Selectable::targetGraphic);
    r.field("normalColor", &Selectable::normalColor);
    r.field("pressedColor", &Selectable::pressedColor);
    r.field("disabledColor", &Selectable::disabledColor);
}

Graphic* Selectable::Target() const {
    if (!targetGraphic.unset()) return targetGraphic.get();
    return GetComponent<Graphic>();
}

void Selectable::OnUiLayout(const UiFrame&) {
    if (Graphic* g = Target()) g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::OnDisable() {
    pressed_ = false;
    if (Graphic* g = Target()) g->tint = Color::White();
}

}  // namespace rescate::ui
