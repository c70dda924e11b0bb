#pragma once
// Makes enemies around itself on its own timer, cycle after cycle, while fewer than
// `waveCount` of its enemies are alive and until `MaxCount` have been made; the survival
// mode of the game controller switches the timer off and asks it for single enemies instead.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrWaypointsRoute;

class PrEnemySpawner : public Behaviour {
    RESCATE_CLASS(PrEnemySpawner, Behaviour)
public:
    std::vector<Ref<GameObject>> Enemy;  // templates for the own timer
    int actualEnemy = 0;                 // template of the next own spawn
    Ref<GameObject> EnemyParent;         // parent of every enemy made here; made at creation
    Ref<PrWaypointsRoute> EnemyPatrolRoute;
    bool startInRandomWaypoint = false;  // a routed enemy starts at a waypoint, never the last
    bool SearchPlayerAfterSpawn = false;
    bool towerDefenseAI = false;
    Ref<GameObject> towerDefenseTarget;
    float SpawnerRadius = 1;       // metres: half the square's side, or the circle's radius
    bool spawnInCircle = false;    // on the circle, facing the centre
    int SpawnPerCycle = 1;
    int waveCount = 1;             // a cycle runs only while fewer are alive
    int actualWaveCount = 0;       // alive now
    int MaxCount = 0;              // made on the own timer, in all
    bool SpawnerEnabled = true;
    float SpawnRate = 1;           // seconds between cycles
    float SpawnRateAcceleration = 0;  // seconds taken off SpawnRate after each cycle, unclamped
    float SpawnStartDelay = 0;     // seconds before the first cycle
    float SpawnTimer = 0;          // seconds since the last cycle
    int TotalSpawned = 0;
    int TotalSpawnedDead = 0;
    Ref<GameObject> AreaMesh;      // editor marker
    Ref<GameObject> IconMesh;      // editor marker

    void Awake() override;
    void Update() override;

    void SpawnEnemy();
    // One enemy of `enemyToSpawn` for the survival waves; the own counters stay as they are.
    GameObject* SurvivalSpawnEnemy(const GameObject& enemyToSpawn);
    void EnemyDead();
    Vec3 RandomCircle(const Vec3& center, float radius);
    void SetRandomEnemy();

private:
    // Where the next enemy stands and how it is turned.
    void SpawnPlace(Vec3& position, Quat& rotation);
    // Hands a fresh enemy its route, search and tower-defence orders; may move `position` to a waypoint.
    void Brief(GameObject& enemy, Vec3& position);
};

}  // namespace rescate
