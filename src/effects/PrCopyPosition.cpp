/*
 * Sets the object's position in LateUpdate, so that movement made during Update is already
 * included. Without a target the object keeps its own x and z, and moveToFloor still fixes its
 * height.
 */
#include "effects/PrCopyPosition.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrCopyPosition) {
    r.field("targetObject", &PrCopyPosition::targetObject)
        .field("moveToFloor", &PrCopyPosition::moveToFloor)
        .field("floorOffset", &PrCopyPosition::floorOffset);
}

void PrCopyPosition::LateUpdate() {
    Vec3 at = transform().position();
    if (GameObject* target = targetObject.get()) at = target->transform().position();
    if (moveToFloor) at.y = floorOffset;
    transform().SetPosition(at);
}

}  // namespace rescate
