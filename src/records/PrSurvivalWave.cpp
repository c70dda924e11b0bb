/*
 * Registers a wave's enemies, their count and the spawn delay range under names for reflection.
 */
#include "records/PrSurvivalWave.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrSurvivalWave) {
    r.field("Enemies", &PrSurvivalWave::Enemies)
        .field("enemiesCount", &PrSurvivalWave::enemiesCount)
        .field("timeBetweenSpawn", &PrSurvivalWave::timeBetweenSpawn);
}

}  // namespace rescate
