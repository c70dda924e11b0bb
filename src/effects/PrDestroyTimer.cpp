/*
 * Adds up frame time and, once it passes DestroyTime, ends the object through DestroyThis, which
 * can also be called earlier by message. A pooled object gets its effect created and hidden in
 * Start, then shown at the end; otherwise the effect is created at the end.
 */
#include "effects/PrDestroyTimer.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

#include "platform/render/Renderer.h"

namespace rescate {

namespace {
const Name kColor{"_Color"};
}  // namespace

RESCATE_REFLECT(PrDestroyTimer) {
    r.field("UseObjectPooling", &PrDestroyTimer::UseObjectPooling)
        .field("ActualDestroyFX", &PrDestroyTimer::ActualDestroyFX)
        .field("DestroyTime", &PrDestroyTimer::DestroyTime)
        .field("DestroyFX", &PrDestroyTimer::DestroyFX)
        .field("DestroyFXPos", &PrDestroyTimer::DestroyFXPos)
        .field("Timer", &PrDestroyTimer::Timer)
        .field("Fade", &PrDestroyTimer::Fade)
        .field("FadeMaterial", &PrDestroyTimer::FadeMaterial)
        .field("FadeCurve", &PrDestroyTimer::FadeCurve)
        .message<&PrDestroyTimer::DestroyThis>("DestroyThis");
}

void PrDestroyTimer::Start() {
    if (UseObjectPooling && DestroyFX) {
        Vec3 at = DestroyFXPos ? DestroyFXPos->transform().position() : transform().position();
        GameObject* fx = world().Instantiate(*DestroyFX, at, math::Identity);
        fx->SetActive(false);
        ActualDestroyFX = fx;
    }
}

void PrDestroyTimer::Update() {
    Timer += world().time().deltaTime;
    // The test for zero guards the division below. At 0.5 of 2 seconds the curve is read at 0.25,
    // and its value becomes the alpha of a white tint.
    if (Fade && FadeMaterial && !FadeCurve.empty() && DestroyTime != 0)
        FadeMaterial->material().SetColor(kColor, Color(1, 1, 1, FadeCurve.Evaluate(Timer / DestroyTime)));
    if (Timer > DestroyTime) DestroyThis();
}

void PrDestroyTimer::DestroyThis() {
    if (!UseObjectPooling) {
        if (DestroyFX && DestroyFXPos) world().Instantiate(*DestroyFX, DestroyFXPos->transform().position(), math::Identity);
        // This destroys the component along with its object, so no member may be touched
        // afterwards.
        world().DestroyImmediate(&gameObject());
        return;
    }
    if (DestroyFX && DestroyFXPos && ActualDestroyFX) {
        ActualDestroyFX->SetActive(true);
        ActualDestroyFX->transform().SetPosition(DestroyFXPos->transform().position());
    }
    // Being inactive, the object can be used again, but Timer keeps its value.
    gameObject().SetActive(false);
}

}  // namespace rescate
