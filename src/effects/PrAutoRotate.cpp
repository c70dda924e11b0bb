/*
 * Turns the object a little each frame, scaled by frame time: Direction (0, 1, 0) with Speed 90
 * gives 90 degrees per second at any frame rate.
 */
#include "effects/PrAutoRotate.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrAutoRotate) {
    r.field("Speed", &PrAutoRotate::Speed).field("Direction", &PrAutoRotate::Direction);
}

void PrAutoRotate::Update() { transform().Rotate(Direction * (Speed * world().time().deltaTime), Space::Self); }

}  // namespace rescate
