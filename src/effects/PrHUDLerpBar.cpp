#include "effects/PrHUDLerpBar.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrHUDLerpBar) {
    r.field("ReferenceGO", &PrHUDLerpBar::ReferenceGO)
        .field("Speed", &PrHUDLerpBar::Speed)
        .field("ActualScale", &PrHUDLerpBar::ActualScale);
}

void PrHUDLerpBar::Start() {
    GameObject* ref = ReferenceGO.get();
    if (!ref) return;
    // The lag starts from the reference too: a bar set up half full does not jump back to
    // full on its first frame.
    ActualScale = ref->transform().localScale();
    transform().SetLocalScale(ActualScale);
}

void PrHUDLerpBar::Update() {
    GameObject* ref = ReferenceGO.get();
    if (!ref) return;
    ActualScale = math::Lerp(ActualScale, ref->transform().localScale(), world().time().deltaTime * Speed);
    transform().SetLocalScale(ActualScale);
}

}  // namespace rescate
