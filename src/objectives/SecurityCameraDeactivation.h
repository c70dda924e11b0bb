#pragma once
// Switches a security camera off (its shut-down clip plays) and reveals what it guarded: the
// first object is shown and pushed out, the second shows with AactivateBomb. Reached by name
// from the level, usually as the message of a usable device.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class SecurityCameraDeactivation : public Behaviour {
    RESCATE_CLASS(SecurityCameraDeactivation, Behaviour)
public:
    bool active = false;          // switched off already
    Ref<GameObject> SecCamera;    // carries a ClipPlayer whose default clip shuts it down
    Ref<GameObject> ObjectToShow; // has a rigid body; pushed 500 along its forward axis
    Ref<GameObject> ObjectToShow2;

    // Only the first call does anything.
    void DeactivateCamera();
    void AactivateBomb();
};

}  // namespace rescate
