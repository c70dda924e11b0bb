/*
 * Blends the colour of a UI image between its starting colour and targetColor, with the curve,
 * read at game time multiplied by Speed, giving the share. Start has to store the original colour
 * before Update first writes to the image.
 */
#include "effects/PrHUDAnimateImageColor.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrHUDAnimateImageColor) {
    r.field("targetColor", &PrHUDAnimateImageColor::targetColor)
        .field("colorCurve", &PrHUDAnimateImageColor::colorCurve)
        .field("Speed", &PrHUDAnimateImageColor::Speed)
        .field("originalColor", &PrHUDAnimateImageColor::originalColor)
        .field("tempColor", &PrHUDAnimateImageColor::tempColor)
        .field("imageComponent", &PrHUDAnimateImageColor::imageComponent);
}

void PrHUDAnimateImageColor::Start() {
    if (!imageComponent) imageComponent = GetComponent<ui::Image>();
    if (ui::Image* g = imageComponent.get()) originalColor = g->color;
}

void PrHUDAnimateImageColor::Update() {
    ui::Image* g = imageComponent.get();
    if (!g) return;
    float t = colorCurve.Evaluate(world().time().time * Speed);
    // Blending starts from the stored colour, not the one on screen, so the result does not drift.
    // A share of 0.25 from white to black gives 0.75 grey.
    tempColor = math::Lerp(originalColor, targetColor, t);
    g->color = tempColor;
}

}  // namespace rescate
