#pragma once
// One task of a level: reach a place, kill a set of enemies, destroy a set of targets, collect
// a set of items or hold a zone. The objectives manager starts it; it gathers what it watches
// under its own object, counts the messages those send upwards ("EnemyDead", "ActorDestroyed",
// "CollectablePickup"), runs its time limit with the panel's timer, points the players' compass
// at its targets and reports the end to the manager.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrDestroyableActor;
class PrEnemyAI;
class PrObjectivesManager;
class PrPickupObject;

class PrObjective : public Behaviour {
    RESCATE_CLASS(PrObjective, Behaviour)
public:
    enum class objectives { Reach = 0, Kill = 1, Destroy = 2, Collect = 3, Wait = 4 };

    std::string missionTitle;
    std::string missionDescription;
    std::string missionCompleteText;  // empty: the banner's own text
    bool isImportant = true;          // a failure ends the game
    bool objectiveActive = false;
    float timeBeforeStarts = 3;
    objectives ObjectiveType = objectives::Reach;
    bool useTimeLimit = false;
    bool reachedTimeLimit = false;
    float timeLimit = 10;             // seconds allowed; for Wait, seconds to hold the zone
    float actualTimeLimit = 0;        // seconds left
    bool usePlayerCompass = true;
    Ref<PrObjectivesManager> objectivesManager;
    Ref<GameObject> reachTarget;                      // Reach: where the compass points
    std::vector<Ref<Behaviour>> enemySpawners;        // Kill: PrEnemySpawner behaviours
    std::vector<Ref<PrEnemyAI>> enemies;              // Kill
    int enemiesToKill = 0;
    int actualEnemiesKilled = 0;
    std::vector<Ref<PrDestroyableActor>> detroyableTargets;  // Destroy
    int actorsToDestroy = 0;
    int actualActorsDestroyed = 0;
    std::vector<Ref<PrPickupObject>> pickupableObjects;  // Collect
    int actorsToPickup = 0;
    int actualPickups = 0;
    Ref<GameObject> resistZone;                       // Wait: carries a PrReachTarget
    Color color{1, 1, 1, 1};
    Ref<GameObject> targetMesh;

    void Awake() override;
    void Update() override;

    void ActivateObjective();
    void ObjComplete(bool isComplete);
    void EnemyDead();
    void ActorDestroyed();
    void CollectablePickup();
    void ActivateCompass();
    // 75.5 gives "01:15", 5 gives "00:05".
    static std::string floatToTimerString(float timer);

private:
    void Adopt(GameObject& go);
    void Release(GameObject& go);
    std::vector<GameObject*> players_;  // the compass's search, reused
};

}  // namespace rescate
