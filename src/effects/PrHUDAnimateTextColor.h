#pragma once
// Pulses the colour of the text on its object between its own colour and targetColor,
// along a curve over game time (a warning on the HUD).
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace rescate {

class PrHUDAnimateTextColor : public Behaviour {
    RESCATE_CLASS(PrHUDAnimateTextColor, Behaviour)
public:
    Color targetColor{0, 0, 0, 1};
    Curve colorCurve;     // game time -> share of targetColor (0..1)
    float Speed = 1;
    Color originalColor;  // the text's colour at start
    Color tempColor;      // the colour last shown
    Ref<ui::Text> textComponent;

    void Start() override;
    void Update() override;
};

}  // namespace rescate
