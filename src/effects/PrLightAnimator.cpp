#include "effects/PrLightAnimator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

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
    Factor -= Timer * world().time().deltaTime;
    SetIntensity(Factor);
    if (Factor <= EndFactor) Animate = false;
}

void PrLightAnimator::SetIntensity(float value) {
    // The light is the render system's; it is reached through its registered field so the
    // effect needs no renderer header.
    static const ClassInfo* light = ClassInfo::Find("Light");
    if (!light) light = ClassInfo::Find("Light");
    if (!light) return;
    static const FieldInfo* intensity = light->FindFieldNamed("intensity");
    if (!intensity) return;
    if (Behaviour* b = gameObject().GetComponent(*light)) {
        struct NoRefs : LoadContext {
            Object* ResolveObject(const Json&, const ClassInfo*) override { return nullptr; }
            Asset* ResolveAsset(const Json&, const ClassInfo&) override { return nullptr; }
        } ctx;
        intensity->load(b, Json(value), ctx);
    }
}

}  // namespace rescate
