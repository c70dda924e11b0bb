/*
 * Shows a widget's state as a tint on its target graphic and draws the focus frame. Each layout
 * records the screen rectangle and the pass number, which Navigable later compares with the UI
 * system's current pass.
 */
#include "platform/ui/Selectable.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/UiSystem.h"

namespace rescate::ui {

RESCATE_REFLECT(Selectable) {
    r.field("interactable", &Selectable::interactable);
    r.field("targetGraphic", &Selectable::targetGraphic);
    r.field("normalColor", &Selectable::normalColor);
    r.field("pressedColor", &Selectable::pressedColor);
    r.field("disabledColor", &Selectable::disabledColor);
    r.field("focusColor", &Selectable::focusColor);
    r.field("focusFrame", &Selectable::focusFrame);
}

Graphic* Selectable::Target() const {
    // A reference that is set is used as it is, without falling back to the object's own Graphic
    // if it yields null.
    if (!targetGraphic.unset()) return targetGraphic.get();
    return GetComponent<Graphic>();
}

void Selectable::OnUiLayout(const UiFrame& frame) {
    screen_ = frame.screen();
    if (const UiSystem* ui = world().system<UiSystem>()) layoutPass_ = ui->layoutPass();
    if (Graphic* g = Target()) g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

bool Selectable::Navigable() const {
    const UiSystem* ui = world().system<UiSystem>();
    // An older pass number means the latest layout did not reach this widget, so screen_ is out of
    // date.
    return IsInteractable() && gameObject().activeInHierarchy() && ui && layoutPass_ == ui->layoutPass() &&
           screen_.width() > 0 && screen_.height() > 0;
}

void Selectable::OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) {
    const UiSystem* ui = world().system<UiSystem>();
    if (!ui || ui->focused() != this || !IsInteractable() || focusFrame <= 0) return;
    UiRect r = frame.screen();
    // Canvas units to pixels: 4 at scale 1.5 is 6. A mirrored element has a negative k.
    float t = focusFrame * std::fabs(frame.k.x);
    uint32_t c = PackColor(focusColor);
    // Top and bottom strips take the corners and the sides fit between them, so a translucent
    // colour is not blended twice.
    mesh.Quad(0, {{r.min.x - t, r.max.y}, {r.max.x + t, r.max.y + t}}, {0, 0}, {1, 1}, c);
    mesh.Quad(0, {{r.min.x - t, r.min.y - t}, {r.max.x + t, r.min.y}}, {0, 0}, {1, 1}, c);
    mesh.Quad(0, {{r.min.x - t, r.min.y}, {r.min.x, r.max.y}}, {0, 0}, {1, 1}, c);
    mesh.Quad(0, {{r.max.x, r.min.y}, {r.max.x + t, r.max.y}}, {0, 0}, {1, 1}, c);
}

void Selectable::OnDisable() {
    pressed_ = false;
    if (Graphic* g = Target()) g->tint = Color::White();
}

}  // namespace rescate::ui
