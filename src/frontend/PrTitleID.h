#pragma once
// A menu entry's number and its pop when it becomes the selected one.
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace rescate {

class PrTitleID : public Behaviour {
    RESCATE_CLASS(PrTitleID, Behaviour)
public:
    int menuID = 0;
    Curve scaleCurve;          // scale factor over animationSpeed x seconds
    float animationSpeed = 1;
    bool animate = false;
    float timer = 0;           // seconds since the pop started
    Vec3 initialScale{1, 1, 1};

    void Awake() override;
    void Update() override;
    void StartAnim();
};

}  // namespace rescate
