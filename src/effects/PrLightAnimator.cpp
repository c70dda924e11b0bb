/*
 * Dims the light on its object at a steady rate. AnimateLight(true) puts Factor back to
 * initialFactor, and Update lowers it and writes it as the intensity until EndFactor is reached.
 */
#include "effects/PrLightAnimator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"

namespace rescate {

RESCATE_REFLECT(PrLightAnimator) {
    r.field("Animate", &PrLightAnimator::Animate)
        .field("Factor", &PrLightAnimator::Factor)
        .field("initialFactor", &PrLightAnimator::initialFactor)
        .field("EndFactor", &PrLightAnimator::EndFactor)
        .field("Timer", &PrLightAnimator::Timer)
        .message<&PrLightAnimator::AnimateLight>("AnimateLight");
}

void PrLightAnimator::AnimateLight(bool animate) {
    Animate = animate;
    Factor = initialFactor;
}

void PrLightAnimator::Update() {
    if (!Animate) return;
    // Timer is a rate per second, not a duration: from 2 down to 0 with Timer 4 takes half a
    // second.
    Factor -= Timer * world().time().deltaTime;
    SetIntensity(Factor);
    if (Factor <= EndFactor) Animate = false;
}

void PrLightAnimator::SetIntensity(float value) {
    if (auto* light = GetComponent<Light>()) light->intensity = value;
}

}  // namespace rescate
