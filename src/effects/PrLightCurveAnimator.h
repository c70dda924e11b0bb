#pragma once
// Makes the light on its object flicker along a curve over game time (a torch, a failing
// lamp); optionally its range and a lamp material's glow pulse with it.
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"

namespace rescate {

class PrLightCurveAnimator : public Behaviour {
    RESCATE_CLASS(PrLightCurveAnimator, Behaviour)
public:
    bool active = true;
    Curve LightFactor;         // game time -> share of the base intensity
    float FactorSpeed = 1;     // how fast the curve is run through
    bool affectRange = false;
    Ref<Renderer> LightMaterial;  // lamp whose "_EmissionFactor" pulses too
    Ref<Light> LightComp;
    float ActualLightFactor = 0;  // base values, read at start
    float ActualLightRange = 0;
    float ActualLightMaterialFactor = 0;
    float randomStart = 0;        // so lamps side by side do not flicker in step

    void Start() override;
    void Update() override;
};

}  // namespace rescate
