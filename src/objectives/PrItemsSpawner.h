#pragma once
// Puts pickups from templates at spawn points: one at a time, a new one `timeAfterRespawn`
// seconds after the last was taken, or a single one at creation (`spawnOnce`).
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "records/PrPlayerSettings.h"

namespace rescate {

class PrItemsSpawner : public Behaviour {
    RESCATE_CLASS(PrItemsSpawner, Behaviour)
public:
    std::vector<Ref<GameObject>> items;  // templates
    std::vector<Ref<GameObject>> spawnPositions;
    Ref<GameObject> spawnedItem;
    Ref<PrPlayerSettings> settings;
    std::vector<std::string> weaponNames;
    bool spawnOnce = false;
    float timeAfterRespawn = 10;  // seconds without an item before the next
    float timer = 0;
    Ref<GameObject> baseMesh;   // template placed at every spawn position
    Ref<GameObject> spawnVFX;   // template played 1 m above a position when an item appears
    std::vector<Ref<GameObject>> actualSpawnVFX;

    void Start() override;
    void Update() override;

    void SpawnItem();
};

}  // namespace rescate
