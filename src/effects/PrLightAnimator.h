#pragma once
// Fades the light on its object from initialFactor down to EndFactor (a muzzle flash light).
#include "platform/core/Behaviour.h"

namespace rescate {

class PrLightAnimator : public Behaviour {
    RESCATE_CLASS(PrLightAnimator, Behaviour)
public:
    bool Animate = false;
    float Factor = 0;         // current intensity
    float initialFactor = 2;
    float EndFactor = 0;
    float Timer = 1;          // intensity lost per second

    void Update() override;
    void AnimateLight(bool animate);

private:
    void SetIntensity(float value);
};

}  // namespace rescate
