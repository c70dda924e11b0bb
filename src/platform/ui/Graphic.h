#pragma once
// A UI behaviour that draws: a colour, and whether it stops pointers (raycastTarget).
#include "platform/core/Math.h"
#include "platform/ui/UiBehaviour.h"

namespace rescate::ui {

class Graphic : public UiBehaviour {
    RESCATE_CLASS(Graphic, UiBehaviour)
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // Set by a button or touch button that shows its state through this graphic; multiplies
    // `color` when drawn, so the game's own colour writes are kept.
    Color tint = Color::White();

    // A fully transparent graphic lets pointers through: an invisible full-screen overlay
    // (the damage flash at rest) must not swallow the sticks. Receivers are hit by their own
    // rectangle, so invisible touch areas need no graphic.
    bool blocksPointer() const override { return raycastTarget && color.a * tint.a > 0; }
    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }
};

}  // namespace rescate::ui
