/*
 * Turns its object about its own axes, scaled by frame time to suit any frame rate.
 */
#include "effects/Rotator.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(Rotator) { r.field("degreesPerSecond", &Rotator::degreesPerSecond); }

void Rotator::Update() { transform().Rotate(degreesPerSecond * world().time().deltaTime, Space::Self); }

}  // namespace rescate
