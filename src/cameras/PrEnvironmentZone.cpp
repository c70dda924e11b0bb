/*
 * Registers the zone's height by name; it has no behaviour itself.
 */
#include "cameras/PrEnvironmentZone.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrEnvironmentZone) { r.field("CameraHeight", &PrEnvironmentZone::CameraHeight); }

}  // namespace rescate
