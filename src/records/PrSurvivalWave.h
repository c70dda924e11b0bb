#pragma once
// One wave of the survival mode.
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrSurvivalWave : public Asset {
    RESCATE_CLASS(PrSurvivalWave, Asset)
public:
    std::vector<Ref<GameObject>> Enemies;  // each spawn picks one at random
    int enemiesCount = 10;
    Vec2 timeBetweenSpawn{0, 3};  // seconds, x minimum, y maximum; one draw per wave
};

}  // namespace rescate
