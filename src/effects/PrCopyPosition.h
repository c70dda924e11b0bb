#pragma once
// Follows a target's position after each frame, held at a fixed height above the floor
// when asked (a blob shadow or ring under a jumping character).
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrCopyPosition : public Behaviour {
    RESCATE_CLASS(PrCopyPosition, Behaviour)
public:
    Ref<GameObject> targetObject;
    bool moveToFloor = true;
    float floorOffset = 0;  // the height kept when moveToFloor

    void LateUpdate() override;
};

}  // namespace rescate
