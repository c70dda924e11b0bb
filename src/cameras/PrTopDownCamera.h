#pragma once
// The follow camera of one character: the rig's root eases toward the character each frame,
// an offset child holds the camera at an eased distance, and shots and blasts shake the rig.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrTopDownCamera : public Behaviour {
    RESCATE_CLASS(PrTopDownCamera, Behaviour)
public:
    float FollowSpeed = 1;          // per second
    Ref<GameObject> TargetToFollow;
    float TargetHeight = 0;         // metres along the root's local z
    float targetHeightOffset = -1;  // metres, added to TargetHeight
    float ActualHeight = 0;         // metres
    float HeightSpeed = 1;          // per second
    Ref<GameObject> CameraOffset;   // the child carrying the camera
    bool isShaking = false;
    float shakeFactor = 3;          // metres
    float shakeTimer = 0.2f;        // seconds
    float shakeSmoothness = 5;      // per second
    float actualShakeTimer = 0.2f;  // seconds left
    bool isExpShaking = false;
    float shakeExpFactor = 5;
    float shakeExpTimer = 1;
    float shakeExpSmoothness = 3;
    float actualExpShakeTimer = 1;
    float movShaking = 1;
    Vec3 randomShakePos{0};
    bool showBlood = true;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void Shake(float factor, float duration);
    void ExplosionShake(float factor, float duration);
    void EnableBlood();
    Vec3 CalculateRandomShake(float shakeFac, bool isExplosion);

private:
    // The culling mask bit of the "Blood" layer on the rig's first camera.
    void SetBloodVisible(bool visible);

    Ref<GameObject> carrier_;  // the character the rig came with; the rig goes when it goes
};

}  // namespace rescate
