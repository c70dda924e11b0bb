/*
 * Multiplies a light's starting intensity by a curve value read at game time. Start finds the
 * light and records the base values that Update scales, so Start has to run first. The range
 * follows the same factor when affectRange is set, and a lamp material's glow is scaled from its
 * own base.
 */
#include "effects/PrLightCurveAnimator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Names.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

namespace {
const Name kEmissionFactor{"_EmissionFactor"};
}  // namespace

RESCATE_REFLECT(PrLightCurveAnimator) {
    r.field("active", &PrLightCurveAnimator::active)
        .field("LightFactor", &PrLightCurveAnimator::LightFactor)
        .field("FactorSpeed", &PrLightCurveAnimator::FactorSpeed)
        .field("affectRange", &PrLightCurveAnimator::affectRange)
        .field("LightMaterial", &PrLightCurveAnimator::LightMaterial)
        .field("LightComp", &PrLightCurveAnimator::LightComp)
        .field("ActualLightFactor", &PrLightCurveAnimator::ActualLightFactor)
        .field("ActualLightRange", &PrLightCurveAnimator::ActualLightRange)
        .field("ActualLightMaterialFactor", &PrLightCurveAnimator::ActualLightMaterialFactor)
        .field("randomStart", &PrLightCurveAnimator::randomStart);
}

void PrLightCurveAnimator::Start() {
    Light* light = GetComponent<Light>();
    if (!light) {
        Log::Warn("PrLightCurveAnimator: no light on " + gameObject().name() + "Destroying Component...");
        // LightComp is not assigned on this path, and Update does nothing while it is null.
        world().Destroy(this);
        return;
    }
    LightComp = light;
    ActualLightFactor = light->intensity;
    ActualLightRange = light->range;
    if (LightMaterial) ActualLightMaterialFactor = LightMaterial->material().GetFloat(kEmissionFactor);
    // The offset is added before FactorSpeed is applied: at speed 2, an offset of 0.5 shifts the
    // curve by 1.
    randomStart = world().random().Range(0.0f, 0.9f);
}

void PrLightCurveAnimator::Update() {
    Light* light = LightComp.get();
    if (!light || !active) return;
    float now = world().time().time;
    float factor = LightFactor.Evaluate(FactorSpeed * (now + randomStart));
    // Scales the recorded base, not the current intensity, so factors do not compound from frame
    // to frame.
    light->intensity = ActualLightFactor * factor;
    if (affectRange) light->range = ActualLightRange * factor;
    // The glow runs without the random offset, as the lamps were tuned.
    if (Renderer* lamp = LightMaterial.get())
        lamp->material().SetFloat(kEmissionFactor, ActualLightMaterialFactor * LightFactor.Evaluate(now * FactorSpeed));
}

}  // namespace rescate
