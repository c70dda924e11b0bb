#pragma once
// The waves of one survival level.
#include <vector>

#include "records/PrSurvivalWave.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrSurvivalWavesSetup : public Asset {
    RESCATE_CLASS(PrSurvivalWavesSetup, Asset)
public:
    float initialTimer = 5;  // seconds before the first wave
    std::vector<Ref<PrSurvivalWave>> waves;
    int repeatLastWaves = 1;
    float timeBetweenWaves = 5;  // seconds
    bool spawnItems = true;
    std::vector<Ref<GameObject>> items;
};

}  // namespace rescate
