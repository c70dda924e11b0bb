#pragma once
// Ends its object after DestroyTime seconds: destroys it, or for pooled objects deactivates
// it; optionally fades a material out and leaves an effect behind.
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace rescate {

class PrDestroyTimer : public Behaviour {
    RESCATE_CLASS(PrDestroyTimer, Behaviour)
public:
    bool UseObjectPooling = false;  // deactivate instead of destroy
    Ref<GameObject> ActualDestroyFX;  // the pre-made effect of a pooled object
    float DestroyTime = 1;            // seconds
    Ref<GameObject> DestroyFX;        // effect template left behind
    Ref<GameObject> DestroyFXPos;     // where the effect appears
    float Timer = 0;                  // seconds elapsed, never reset
    bool Fade = false;
    Ref<Renderer> FadeMaterial;       // renderer whose material fades
    Curve FadeCurve;                  // elapsed fraction -> opacity

    void Start() override;
    void Update() override;
    void DestroyThis();
};

}  // namespace rescate
