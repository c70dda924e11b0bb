/*
 * Registers the level lists, the current index and the random flag with the reflection system. A
 * member added to the class stays unknown to it until a field line is added here.
 */
#include "records/PrLevelSettings.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrLevelSettings) {
    using C = PrLevelSettings;
    r.field("selectRandomLevel", &C::selectRandomLevel)
        .field("actualLevel", &C::actualLevel)
        .field("availableSinglePlayerLevels", &C::availableSinglePlayerLevels)
        .field("availableCoopLevels", &C::availableCoopLevels)
        .field("availableMultiplayerLevels", &C::availableMultiplayerLevels)
        .field("availableSurvivalLevels", &C::availableSurvivalLevels)
        .field("availableTowerDefenseLevels", &C::availableTowerDefenseLevels);
}

}  // namespace rescate
