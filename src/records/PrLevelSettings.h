#pragma once
// The level lists of each mode and the index of the current level, carried between scenes.
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace rescate {

class PrLevelSettings : public Asset {
    RESCATE_CLASS(PrLevelSettings, Asset)
public:
    bool selectRandomLevel = false;
    int actualLevel = 0;
    std::vector<std::string> availableSinglePlayerLevels;
    std::vector<std::string> availableCoopLevels;
    std::vector<std::string> availableMultiplayerLevels;
    std::vector<std::string> availableSurvivalLevels;
    std::vector<std::string> availableTowerDefenseLevels;
};

}  // namespace rescate
