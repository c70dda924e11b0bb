/*
 * Start finds the text and remembers its colour; Update then writes a fresh blend each frame. A
 * text set beforehand in textComponent is used instead of the one on the object.
 */
#include "effects/PrHUDAnimateTextColor.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrHUDAnimateTextColor) {
    r.field("targetColor", &PrHUDAnimateTextColor::targetColor)
        .field("colorCurve", &PrHUDAnimateTextColor::colorCurve)
        .field("Speed", &PrHUDAnimateTextColor::Speed)
        .field("originalColor", &PrHUDAnimateTextColor::originalColor)
        .field("tempColor", &PrHUDAnimateTextColor::tempColor)
        .field("textComponent", &PrHUDAnimateTextColor::textComponent);
}

void PrHUDAnimateTextColor::Start() {
    if (!textComponent) textComponent = GetComponent<ui::Text>();
    if (ui::Text* g = textComponent.get()) originalColor = g->color;
}

void PrHUDAnimateTextColor::Update() {
    ui::Text* g = textComponent.get();
    if (!g) return;
    // Speed stretches or squeezes the curve: at Speed 2, game time 3 reads it at 6. A share of 0
    // shows the original colour and 1 shows targetColor.
    float t = colorCurve.Evaluate(world().time().time * Speed);
    tempColor = math::Lerp(originalColor, targetColor, t);
    g->color = tempColor;
}

}  // namespace rescate
