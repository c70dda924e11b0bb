#pragma once
// One pooled beam of a hitscan weapon: a two-point line from the muzzle to what the shot hit,
// fading out along its intensity curve over its display time, then hidden until the next shot.
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/LineRenderer.h"

namespace rescate {

class PrWeaponLaserBeam : public Behaviour {
    RESCATE_CLASS(PrWeaponLaserBeam, Behaviour)
public:
    bool isActive = false;
    float timeToLive = 1;        // seconds shown by the last activation
    float actualTimeToLive = 0;  // seconds left
    float startWidth = 0.5f;     // before the weapon's width factor
    float endWidth = 0.5f;
    Curve actualIntensityCurve = Curve::Linear(0, 1, 1, 0);  // over the display time [0..1]
    float curveTime = 0;         // [0..1]
    float actualintensity = 1;
    Ref<LineRenderer> actualLine;
    Color startColor = Color::White();  // at full intensity
    Color endColor = Color::White();
    Ref<GameObject> startPointParent;   // the weapon's muzzle

    void Awake() override;
    void Update() override;

    void InitializeLine();
    void InitializeLine(float widthFactor, GameObject* initialPos);
    // Shows the beam for `time` seconds, its intensity curve restarted.
    void Activate(float time);
    void SetPositions(const Vec3& start, const Vec3& end);
    void ResetLaser();
};

}  // namespace rescate
