/*
 * Reacts to two messages sent by name. DeactivateCamera plays the camera's clip and reveals the
 * first object, guarded by `active`; AactivateBomb has no such guard and leaves that flag alone.
 */
#include "objectives/SecurityCameraDeactivation.h"

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

namespace {
constexpr float kRevealPush = 500;
}

RESCATE_REFLECT(SecurityCameraDeactivation) {
    using C = SecurityCameraDeactivation;
    r.field("active", &C::active)
        .field("SecCamera", &C::SecCamera)
        .field("ObjectToShow", &C::ObjectToShow)
        .field("ObjectToShow2", &C::ObjectToShow2);
    r.message<&C::DeactivateCamera>("DeactivateCamera").message<&C::AactivateBomb>("AactivateBomb");
}

void SecurityCameraDeactivation::DeactivateCamera() {
    // `active` is also a level field, so a camera set up with it true ignores this message from
    // the start.
    if (active) return;
    active = true;
    // Each reference is checked on its own, so a missing camera or clip does not stop the object
    // from being revealed.
    if (GameObject* cam = SecCamera.get())
        if (ClipPlayer* clip = cam->GetComponentInChildren<ClipPlayer>(true)) clip->Play();
    if (GameObject* obj = ObjectToShow.get()) {
        obj->SetActive(true);
        if (Rigidbody* body = obj->GetComponent<Rigidbody>()) body->AddForce(obj->transform().forward() * kRevealPush);
    }
    Log::Info("Security camera off");
}

void SecurityCameraDeactivation::AactivateBomb() {
    // Shows the first object too, but without the push, so it appears even if the camera was never
    // switched off.
    if (GameObject* obj = ObjectToShow.get()) obj->SetActive(true);
    if (GameObject* obj = ObjectToShow2.get()) obj->SetActive(true);
}

}  // namespace rescate
