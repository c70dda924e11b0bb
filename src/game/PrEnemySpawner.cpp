/*
 * Creates enemies around the spawner, either in timed cycles or one at a time for survival waves.
 * Update counts down the start delay, then runs SpawnEnemy whenever the timer reaches SpawnRate.
 * Both ways share SpawnPlace for the position and Brief for the AI orders, but only SpawnEnemy
 * changes the spawn counters. EnemyDead closes the loop: it frees room for the next cycle and
 * reports when the whole total has died.
 */
#include "game/PrEnemySpawner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "enemies/PrEnemyAI.h"
#include "enemies/PrWaypointsRoute.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(PrEnemySpawner) {
    using C = PrEnemySpawner;
    r.field("Enemy", &C::Enemy)
        .field("actualEnemy", &C::actualEnemy)
        .field("EnemyParent", &C::EnemyParent)
        .field("EnemyPatrolRoute", &C::EnemyPatrolRoute)
        .field("startInRandomWaypoint", &C::startInRandomWaypoint)
        .field("SearchPlayerAfterSpawn", &C::SearchPlayerAfterSpawn)
        .field("towerDefenseAI", &C::towerDefenseAI)
        .field("towerDefenseTarget", &C::towerDefenseTarget)
        .field("SpawnerRadius", &C::SpawnerRadius)
        .field("spawnInCircle", &C::spawnInCircle)
        .field("SpawnPerCycle", &C::SpawnPerCycle)
        .field("waveCount", &C::waveCount)
        .field("actualWaveCount", &C::actualWaveCount)
        .field("MaxCount", &C::MaxCount)
        .field("SpawnerEnabled", &C::SpawnerEnabled)
        .field("SpawnRate", &C::SpawnRate)
        .field("SpawnRateAcceleration", &C::SpawnRateAcceleration)
        .field("SpawnStartDelay", &C::SpawnStartDelay)
        .field("SpawnTimer", &C::SpawnTimer)
        .field("TotalSpawned", &C::TotalSpawned)
        .field("TotalSpawnedDead", &C::TotalSpawnedDead)
        .field("AreaMesh", &C::AreaMesh)
        .field("IconMesh", &C::IconMesh);
    r.message<&C::EnemyDead>("EnemyDead").message<&C::SpawnEnemy>("SpawnEnemy");
}

void PrEnemySpawner::Awake() {
    const std::string first = !Enemy.empty() && Enemy[0] ? Enemy[0]->name() : std::string();
    GameObject* root = world().CreateObject(gameObject().name() + "-" + first + "_ROOT");
    root->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    root->transform().SetParent(&transform(), true);
    EnemyParent = root;
}

void PrEnemySpawner::Update() {
    // With MaxCount at 0 this returns at once, so the timer makes nobody; that suits a spawner
    // used only through SurvivalSpawnEnemy.
    if (TotalSpawned >= MaxCount || !SpawnerEnabled) return;
    const float dt = world().time().deltaTime;
    if (SpawnStartDelay > 0) {
        SpawnStartDelay -= dt;
        return;
    }
    SpawnTimer += dt;
    if (SpawnTimer >= SpawnRate) SpawnEnemy();
}

Vec3 PrEnemySpawner::RandomCircle(const Vec3& center, float radius) {
    // A draw of 0.25 gives 90 degrees, which puts the point at center.x + radius with z unchanged.
    const float angle = world().random().Range(0.0f, 1.0f) * 360.0f * math::kDeg2Rad;
    return {center.x + radius * std::sin(angle), center.y, center.z + radius * std::cos(angle)};
}

// The integer Range leaves out its upper bound, so three templates give 0, 1 or 2. The list must
// not be empty.
void PrEnemySpawner::SetRandomEnemy() { actualEnemy = world().random().Range(0, static_cast<int>(Enemy.size())); }

void PrEnemySpawner::SpawnPlace(Vec3& position, Quat& rotation) {
    const Vec3 centre = transform().position();
    if (spawnInCircle) {
        position = RandomCircle(centre, SpawnerRadius);
        // A zero radius leaves no direction to face; the enemy keeps the world's forward.
        const Vec3 in = centre - position;
        rotation = glm::length(in) > 1e-5f ? math::FromToRotation(math::Forward, in) : math::Identity;
        return;
    }
    Random& rnd = world().random();
    const float a = rnd.Range(-SpawnerRadius, SpawnerRadius);
    const float b = rnd.Range(-SpawnerRadius, SpawnerRadius);
    position = centre + Vec3(a, 0.1f, b);
    rotation = transform().rotation();
}

void PrEnemySpawner::Brief(GameObject& enemy, Vec3& position) {
    PrEnemyAI* ai = enemy.GetComponent<PrEnemyAI>();
    if (!ai) return;
    if (EnemyPatrolRoute) ai->waypointRoute = EnemyPatrolRoute;
    if (SearchPlayerAfterSpawn) {
        ai->FindPlayers();
        ai->lookForPlayer = true;
    }
    if (towerDefenseAI) {
        ai->towerDefenseAI = true;
        if (towerDefenseTarget) ai->towerDefenseTarget = towerDefenseTarget;
    }
    // Comes after the route is handed over and before ai->waypoints is read for a random start.
    ai->SetWaypoints();
    if (EnemyPatrolRoute && startInRandomWaypoint && !ai->waypoints.empty()) {
        // The last waypoint is never a start.
        const int n = static_cast<int>(ai->waypoints.size());
        // Four waypoints give 0, 1 or 2; a single waypoint is used as it is.
        const int i = n > 1 ? world().random().Range(0, n - 1) : 0;
        if (GameObject* wp = ai->waypoints[static_cast<size_t>(i)].get()) position = wp->transform().position();
    }
}

void PrEnemySpawner::SpawnEnemy() {
    // The wave limit is tested once per cycle, not per enemy: with waveCount 3, two alive and
    // SpawnPerCycle 4, the cycle still makes four.
    if (!Enemy.empty() && actualWaveCount < waveCount && SpawnPerCycle >= 1) {
        World& w = world();
        // The last cycle makes only what is left of the total, so the total is never passed.
        const int count = MaxCount > 0 ? std::min(SpawnPerCycle, MaxCount - TotalSpawned) : SpawnPerCycle;
        // With SpawnPerCycle 5, MaxCount 12 and 10 already made, count is 2. Once the total is
        // reached, a SpawnEnemy message gets a count of 0 and the loop does not run.
        for (int k = 0; k < count; ++k) {
            Vec3 pos;
            Quat rot;
            SpawnPlace(pos, rot);
            if (Enemy.size() < 2)
                actualEnemy = 0;
            else
                SetRandomEnemy();
            const GameObject* tmpl = Enemy[static_cast<size_t>(actualEnemy)].get();
            if (!tmpl) continue;  // an empty template slot makes nobody
            GameObject* e = w.Instantiate(*tmpl, Vec3(0), rot);
            e->SetName(tmpl->name() + "_" + std::to_string(TotalSpawned));
            Brief(*e, pos);
            // Set only after Brief, which may have replaced the drawn place with a waypoint.
            e->transform().SetPosition(pos);
            if (GameObject* parent = EnemyParent.get()) e->transform().SetParent(&parent->transform(), true);
            ++TotalSpawned;
            ++actualWaveCount;
        }
    }
    // Reset even when the wave was full, so a blocked cycle waits a whole SpawnRate before trying
    // again, and the rate still shortens: 2 seconds with an acceleration of 0.1 becomes 1.9.
    SpawnTimer = 0;
    SpawnRate -= SpawnRateAcceleration;
}

GameObject* PrEnemySpawner::SurvivalSpawnEnemy(const GameObject& enemyToSpawn) {
    World& w = world();
    Vec3 pos;
    Quat rot;
    SpawnPlace(pos, rot);
    GameObject* e = w.Instantiate(enemyToSpawn, pos, rot);
    e->SetName(enemyToSpawn.name() + "_" + std::to_string(TotalSpawned));
    Brief(*e, pos);
    if (GameObject* parent = EnemyParent.get()) e->transform().SetParent(&parent->transform(), true);
    e->transform().SetPosition(pos);
    // The AI allies are told to search again after each survival spawn.
    std::vector<GameObject*> allies;
    w.FindGameObjectsWithTag(tags::AIPlayer, allies);
    for (GameObject* a : allies) a->SendMessage(msg::FindPlayers);
    return e;
}

void PrEnemySpawner::EnemyDead() {
    ++TotalSpawnedDead;
    --actualWaveCount;
    // The death count passes MaxCount once, so testing for equality sends the completion message a
    // single time. With MaxCount 0 the first death already makes it 1, and no message goes out.
    if (TotalSpawnedDead == MaxCount) {
        SpawnerEnabled = false;
        gameObject().SendMessageUpwards(msg::SpawnerCompleted);
    }
}

}  // namespace rescate
