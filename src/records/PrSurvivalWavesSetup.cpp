/*
 * Registers the wave list of a survival level, its timers, the repeat setting and the item spawns
 * under names for the reflection system.
 */
#include "records/PrSurvivalWavesSetup.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrSurvivalWavesSetup) {
    using C = PrSurvivalWavesSetup;
    r.field("initialTimer", &C::initialTimer)
        .field("waves", &C::waves)
        .field("repeatLastWaves", &C::repeatLastWaves)
        .field("timeBetweenWaves", &C::timeBetweenWaves)
        .field("spawnItems", &C::spawnItems)
        .field("items", &C::items);
}

}  // namespace rescate
