/*
 * Moves a camera rig after its target, eases the camera's height and shakes the view. LateUpdate
 * does the work in a fixed order: it removes an orphaned rig, refreshes what must stay in sight,
 * follows, then adds at most one shake on top of the followed position. Shake and ExplosionShake
 * only set timers and flags, which LateUpdate counts down. Blood is a separate switch that changes
 * one layer bit in the camera's mask.
 */
#include "cameras/PrTopDownCamera.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/core/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace rescate {

RESCATE_REFLECT(PrTopDownCamera) {
    using C = PrTopDownCamera;
    r.field("FollowSpeed", &C::FollowSpeed)
        .field("TargetToFollow", &C::TargetToFollow)
        .field("TargetHeight", &C::TargetHeight)
        .field("targetHeightOffset", &C::targetHeightOffset)
        .field("ActualHeight", &C::ActualHeight)
        .field("HeightSpeed", &C::HeightSpeed)
        .field("CameraOffset", &C::CameraOffset)
        .field("isShaking", &C::isShaking)
        .field("shakeFactor", &C::shakeFactor)
        .field("shakeTimer", &C::shakeTimer)
        .field("shakeSmoothness", &C::shakeSmoothness)
        .field("actualShakeTimer", &C::actualShakeTimer)
        .field("isExpShaking", &C::isExpShaking)
        .field("shakeExpFactor", &C::shakeExpFactor)
        .field("shakeExpTimer", &C::shakeExpTimer)
        .field("shakeExpSmoothness", &C::shakeExpSmoothness)
        .field("actualExpShakeTimer", &C::actualExpShakeTimer)
        .field("movShaking", &C::movShaking)
        .field("randomShakePos", &C::randomShakePos)
        .field("showBlood", &C::showBlood);
    r.message<&C::EnableBlood>("EnableBlood");
}

void PrTopDownCamera::Start() {
    actualShakeTimer = shakeTimer;
    // A rig made inside its character's template must not turn and move with it: it becomes
    // the character's sibling, and is removed with it.
    if (GameObject* target = TargetToFollow.get())
        if (transform().IsChildOf(target->transform())) {
            // Set only for a rig that leaves its character here; LateUpdate uses it to remove the
            // rig once the character is gone.
            carrier_ = target;
            transform().SetParent(target->transform().parent(), true);
        }
}

void PrTopDownCamera::Update() {
    if (Input::Of(world()).GetKeyDown(Key::B)) EnableBlood();
}

void PrTopDownCamera::LateUpdate() {
    // unset() tells a rig that never had a carrier from one whose carrier no longer exists; only
    // the second is destroyed.
    if (!carrier_.unset() && !carrier_) {
        world().Destroy(&gameObject());
        return;
    }
    // Walls and roofs between this view and its character are drawn see-through.
    if (Camera* cam = gameObject().GetComponentInChildren<Camera>(true)) {
        GameObject* target = TargetToFollow.get();
        // A list that already holds just the current target is left alone rather than rebuilt
        // every frame.
        if (cam->keepInSight.size() != 1 || cam->keepInSight[0].get() != target) {
            cam->keepInSight.clear();
            if (target) cam->keepInSight.emplace_back(target);
        }
    }
    const float dt = world().time().deltaTime;
    Transform& rig = transform();
    if (GameObject* target = TargetToFollow.get()) {
        // Closes the fraction FollowSpeed * dt of the remaining gap, so the rig slows as it
        // arrives: with speed 5 and dt 0.02, a gap of 10 becomes 9, then 8.1.
        rig.SetPosition(math::Lerp(rig.position(), target->transform().position(), FollowSpeed * dt));
        ActualHeight = math::Lerp(ActualHeight, TargetHeight + targetHeightOffset, dt * HeightSpeed);
        if (GameObject* offset = CameraOffset.get()) offset->transform().SetLocalPosition({0, 0, ActualHeight});
    }
    // At most one kind of shake per frame; the explosion goes first.
    if (isExpShaking) {
        // The test comes before the subtraction, so the last shaken frame can leave the timer
        // below zero. A 0.05 s shake at dt 0.02 runs at 0.03, 0.01 and -0.01, and ends on the
        // fourth frame.
        if (actualExpShakeTimer < 0) {
            isExpShaking = false;
            actualExpShakeTimer = shakeExpTimer;
        } else {
            actualExpShakeTimer -= dt;
            Vec3 p = rig.localPosition();
            // The offset starts from the current position, not from a stored rest position; the
            // follow step above draws the rig back.
            rig.SetLocalPosition(math::Lerp(p, p + CalculateRandomShake(shakeExpFactor, true), shakeExpSmoothness * dt));
        }
    } else if (isShaking) {
        // Not reached while an explosion shakes, so an ordinary shake keeps its remaining time and
        // goes on afterwards.
        if (actualShakeTimer < 0) {
            isShaking = false;
            actualShakeTimer = shakeTimer;
        } else {
            actualShakeTimer -= dt;
            Vec3 p = rig.localPosition();
            rig.SetLocalPosition(math::Lerp(p, p + CalculateRandomShake(shakeFactor, false), shakeSmoothness * dt));
        }
    }
}

void PrTopDownCamera::Shake(float factor, float duration) {
    shakeFactor = factor;
    // Both timers get the duration because their ratio gives the fade; a new call replaces a shake
    // that is still running.
    shakeTimer = actualShakeTimer = duration;
    isShaking = true;
}

void PrTopDownCamera::ExplosionShake(float factor, float duration) {
    shakeExpFactor = factor;
    shakeExpTimer = actualExpShakeTimer = duration;
    isExpShaking = true;
}

void PrTopDownCamera::EnableBlood() {
    SetBloodVisible(!showBlood);
    showBlood = !showBlood;
}

// Picks a random offset within the factor on each axis and scales it by the share of time left.
// With factor 2 and 0.5 s left of 2 s, the fade is 0.25, so each axis stays within 0.5 either way.
Vec3 PrTopDownCamera::CalculateRandomShake(float shakeFac, bool isExplosion) {
    Random& rnd = world().random();
    float x = rnd.Range(-shakeFac, shakeFac);
    float y = rnd.Range(-shakeFac, shakeFac);
    float z = rnd.Range(-shakeFac, shakeFac);
    randomShakePos = {x, y, z};
    float left = isExplosion ? actualExpShakeTimer : actualShakeTimer;
    float total = isExplosion ? shakeExpTimer : shakeTimer;
    // A zero duration would divide by zero; such a shake has no amplitude left.
    float fade = total > 0 ? left / total : 0.0f;
    return randomShakePos * fade;
}

void PrTopDownCamera::SetBloodVisible(bool visible) {
    Camera* cam = gameObject().GetComponentInChildren<Camera>(true);
    const int layer = world().assets().LayerFromName("Blood");
    // A negative layer means the name was not found, and shifting by it would be undefined.
    if (!cam || layer < 0) return;
    const int bit = 1 << layer;
    // Touches only the one bit: for layer 3 the bit is 8, so a mask of 15 becomes 7 when hidden
    // and 15 again when shown.
    cam->cullingMask = visible ? (cam->cullingMask | bit) : (cam->cullingMask & ~bit);
}

}  // namespace rescate
