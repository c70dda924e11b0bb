/*
 * Scales a menu entry along a curve: StartAnim rewinds the clock, and Update then applies the
 * curve each frame. Awake must record the resting size first, because Update scales that size.
 */
#include "frontend/PrTitleID.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrTitleID) {
    r.field("menuID", &PrTitleID::menuID)
        .field("scaleCurve", &PrTitleID::scaleCurve)
        .field("animationSpeed", &PrTitleID::animationSpeed)
        .field("animate", &PrTitleID::animate)
        .field("timer", &PrTitleID::timer)
        .field("initialScale", &PrTitleID::initialScale)
        .message<&PrTitleID::StartAnim>("StartAnim");
}

void PrTitleID::Awake() { initialScale = transform().localScale(); }

void PrTitleID::StartAnim() {
    animate = true;
    timer = 0;
}

void PrTitleID::Update() {
    if (!animate || scaleCurve.empty()) return;  // without a curve the entry keeps its size
    timer += world().time().deltaTime;
    // Multiplying the recorded size keeps frames from compounding; at animationSpeed 2, half a
    // second reads the curve at 1.
    transform().SetLocalScale(initialScale * scaleCurve.Evaluate(animationSpeed * timer));
}

}  // namespace rescate
