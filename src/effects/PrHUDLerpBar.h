#pragma once
// A bar that follows a reference bar's scale with a lag (the health lost drains slowly
// behind the health bar).
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrHUDLerpBar : public Behaviour {
    RESCATE_CLASS(PrHUDLerpBar, Behaviour)
public:
    Ref<GameObject> ReferenceGO;
    float Speed = 1;        // share of the gap closed per second
    Vec3 ActualScale{1};

    void Start() override;
    void Update() override;
};

}  // namespace rescate
