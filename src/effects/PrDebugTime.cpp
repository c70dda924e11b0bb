#include "effects/PrDebugTime.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrDebugTime) { r.field("TimeSpeed", &PrDebugTime::TimeSpeed); }

void PrDebugTime::Update() {
    // Time cannot run backwards: a negative or broken value pauses instead.
    world().time().timeScale = std::isfinite(TimeSpeed) && TimeSpeed > 0 ? TimeSpeed : 0;
}

}  // namespace rescate
