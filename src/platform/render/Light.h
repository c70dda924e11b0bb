#pragma once
// A light: directional (shines along the object's forward) or point (from the object's
// position, fading to nothing at `range`). Spot lights are drawn as point lights.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rescate {

enum class LightType { Spot, Directional, Point };

class Light : public Behaviour {
    RESCATE_CLASS(Light, Behaviour)
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rescate
