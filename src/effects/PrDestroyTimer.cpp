#include "effects/PrDestroyTimer.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

#if __has_include("platform/render/Renderer.h")
#include "platform/render/Renderer.h"
#define RESCATE_HAVE_RENDERER 1
#endif

namespace rescate {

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
#ifdef RESCATE_HAVE_RENDERER
    if (Fade && FadeMaterial && !FadeCurve.empty() && DestroyTime != 0)
        if (auto* r = dynamic_cast<Renderer*>(FadeMaterial.get()))
            r->material().SetColor(Name("_Color"), Color(1, 1, 1, FadeCurve.Evaluate(Timer / DestroyTime)));
#endif
    if (Timer > DestroyTime) DestroyThis();
}

void PrDestroyTimer::DestroyThis() {
    if (!UseObjectPooling) {
        if (DestroyFX && DestroyFXPos) world().Instantiate(*DestroyFX, DestroyFXPos->transform().position(), math::Identity);
        world().DestroyImmediate(&gameObject());
        return;
    }
    if (DestroyFX && DestroyFXPos && ActualDestroyFX) {
        ActualDestroyFX->SetActive(true);
        ActualDestroyFX->transform().SetPosition(DestroyFXPos->transform().position());
    }
    gameObject().SetActive(false);
}

}  // namespace rescate
