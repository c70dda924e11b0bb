/*
 * Turns lists of enemies, targets or items into a number to reach and ends when enough messages
 * have come in, or when the time limit runs out. ActivateObjective does the counting and moves the
 * watched objects under this one; EnemyDead, ActorDestroyed and CollectablePickup then count up
 * and either finish or aim the compass anew. Every ending goes through ObjComplete, which reports
 * to the manager and works only while objectiveActive is true.
 */
#include "objectives/PrObjective.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "character/PrTopDownCharInventory.h"
#include "enemies/PrEnemyAI.h"
#include "objectives/PrObjectivesManager.h"
#include "objectives/PrPickupObject.h"
#include "objectives/PrReachTarget.h"
#include "objectives/Rehenes.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/PrDestroyableActor.h"
#include "weapons/TagsAndMessages.h"

// The names follow the order of the enum's values, Reach 0 to Wait 4, and have to change together
// with it.
RESCATE_ENUM_NAMES(rescate::PrObjective::objectives, "Reach", "Kill", "Destroy", "Collect", "Wait");

namespace rescate {

namespace {
// A spawner's counters, read through its registration table (spawners sit above this folder).
int SpawnerInt(const Behaviour& b, std::string_view field) {
    // A missing field or one that is not an integer counts as 0. Renaming the counters in the
    // spawner therefore changes the sum without an error here.
    const FieldInfo* f = b.classInfo().FindFieldNamed(field);
    if (!f) return 0;
    Json v = f->save(&b);
    return v.is_number_integer() ? v.get<int>() : 0;
}

// An item already taken: removed at the end of this frame, or a hostage already freed.
bool Taken(const PrPickupObject& p) {
    const GameObject& go = p.gameObject();
    if (go.destroying()) return true;
    const Rehenes* h = go.GetComponent<Rehenes>();
    // An item without a Rehenes counts as taken only through its destruction.
    return h && h->RehenPillado;
}
}  // namespace

RESCATE_REFLECT(PrObjective) {
    using C = PrObjective;
    r.field("missionTitle", &C::missionTitle)
        .field("missionDescription", &C::missionDescription)
        .field("missionCompleteText", &C::missionCompleteText)
        .field("isImportant", &C::isImportant)
        .field("objectiveActive", &C::objectiveActive)
        .field("timeBeforeStarts", &C::timeBeforeStarts)
        .field("ObjectiveType", &C::ObjectiveType)
        .field("useTimeLimit", &C::useTimeLimit)
        .field("reachedTimeLimit", &C::reachedTimeLimit)
        .field("timeLimit", &C::timeLimit)
        .field("actualTimeLimit", &C::actualTimeLimit)
        .field("usePlayerCompass", &C::usePlayerCompass)
        .field("objectivesManager", &C::objectivesManager)
        .field("reachTarget", &C::reachTarget)
        .field("enemySpawners", &C::enemySpawners)
        .field("enemies", &C::enemies)
        .field("enemiesToKill", &C::enemiesToKill)
        .field("actualEnemiesKilled", &C::actualEnemiesKilled)
        .field("detroyableTargets", &C::detroyableTargets)
        .field("actorsToDestroy", &C::actorsToDestroy)
        .field("actualActorsDestroyed", &C::actualActorsDestroyed)
        .field("pickupableObjects", &C::pickupableObjects)
        .field("actorsToPickup", &C::actorsToPickup)
        .field("actualPickups", &C::actualPickups)
        .field("resistZone", &C::resistZone)
        .field("color", &C::color)
        .field("targetMesh", &C::targetMesh);
    r.message<&C::ActivateObjective>("ActivateObjective")
        .message<&C::ObjComplete>("ObjComplete")
        .message<&C::EnemyDead>("EnemyDead")
        .message<&C::ActorDestroyed>("ActorDestroyed")
        .message<&C::CollectablePickup>("CollectablePickup")
        .message<&C::ActivateCompass>("ActivateCompass");
}

// The manager's Awake makes the same link from its side, so either may wake first; the parent
// check skips a second move.
void PrObjective::Awake() {
    if (!objectivesManager) objectivesManager = world().FindObjectOfType<PrObjectivesManager>();
    if (PrObjectivesManager* m = objectivesManager.get())
        if (transform().parent() != &m->transform()) transform().SetParent(&m->transform(), true);
}

// Messages climb the chain of parents, so a watched object has to sit below this one to be heard.
// It then also shares this object's fate: when the manager switches the objective off, everything
// still below goes with it.
void PrObjective::Adopt(GameObject& go) { go.transform().SetParent(&transform(), true); }

// Moves the object one level up, beside the objective. Something that has meanwhile been parented
// elsewhere is left where it is.
void PrObjective::Release(GameObject& go) {
    if (go.transform().IsChildOf(transform())) go.transform().SetParent(transform().parent(), true);
}

void PrObjective::ActivateObjective() {
    Log::Info("Objective activated " + gameObject().name());
    // Must be set before the counting below, because ObjComplete ignores an inactive objective and
    // an empty one could then never finish.
    objectiveActive = true;
    if (usePlayerCompass) ActivateCompass();
    switch (ObjectiveType) {
        case objectives::Kill: {
            for (const Ref<Behaviour>& s : enemySpawners)
                if (Behaviour* sp = s.get()) {
                    Adopt(sp->gameObject());
                    // Counts the deaths still to come: a MaxCount of 10 with 3 already dead adds
                    // 7. The sum is added to what enemiesToKill already holds.
                    enemiesToKill += SpawnerInt(*sp, "MaxCount") - SpawnerInt(*sp, "TotalSpawnedDead");
                }
            // Enemies already dead are left out, since their message will not come again: four
            // listed with one dead add 3.
            for (const Ref<PrEnemyAI>& e : enemies)
                if (PrEnemyAI* ai = e.get(); ai && !ai->dead) {
                    Log::Info(ai->gameObject().name());
                    Adopt(ai->gameObject());
                    ++enemiesToKill;
                }
            Log::Info(std::to_string(enemiesToKill));
            // With nothing to kill no EnemyDead would ever arrive, so the objective succeeds at
            // once. The manager recognises this by objectiveActive being false again on return.
            if (enemiesToKill == 0) {
                Log::Warn("No Enemies assigned to Kill");
                ObjComplete(true);
                return;
            }
            break;
        }
        case objectives::Destroy:
        case objectives::Collect: {
            const bool destroy = ObjectiveType == objectives::Destroy;
            const size_t listed = destroy ? detroyableTargets.size() : pickupableObjects.size();
            if (listed == 0) {
                Log::Warn("No Targets Assigned");
                ObjComplete(true);
                return;
            }
            // Binds to the counter of the type at hand, so the check for zero below serves both.
            // It catches a list that has entries but no living object, which the size check lets
            // through.
            int& count = destroy ? actorsToDestroy : actorsToPickup;
            if (destroy) {
                for (const Ref<PrDestroyableActor>& t : detroyableTargets)
                    if (PrDestroyableActor* a = t.get()) {
                        // The target's flag goes on together with its adoption, so it can be
                        // destroyed and heard from the same moment.
                        a->Destroyable = true;
                        Adopt(a->gameObject());
                        ++count;
                    }
            } else {
                for (const Ref<PrPickupObject>& t : pickupableObjects)
                    if (PrPickupObject* p = t.get()) {
                        Log::Info(p->gameObject().name());
                        Adopt(p->gameObject());
                        ++count;
                    }
            }
            if (count == 0) {
                Log::Warn("All targets are null");
                ObjComplete(true);
                return;
            }
            Log::Info(std::to_string(count));
            break;
        }
        case objectives::Wait:
            if (GameObject* zone = resistZone.get()) {
                Adopt(*zone);
                // Forced on whatever was configured: Update returns early without it, and the
                // manager shows its timer box only for objectives with a time limit.
                useTimeLimit = true;
                if (PrReachTarget* rt = zone->GetComponent<PrReachTarget>()) {
                    rt->isResistZone = true;
                    // The zone's PrReachTarget gets the seconds to hold; from here on its
                    // actualTimer is the clock that counts.
                    rt->actualTimer = timeLimit;
                    rt->totalPlayers = 1;
                }
                Log::Info(zone->name());
            }
            break;
        case objectives::Reach: break;
    }
    // Every start gets the full time again, whatever was left in the fields before.
    if (useTimeLimit) {
        reachedTimeLimit = false;
        actualTimeLimit = timeLimit;
    }
}

void PrObjective::Update() {
    if (!useTimeLimit || reachedTimeLimit || !objectiveActive) return;
    PrObjectivesManager* m = objectivesManager.get();
    // The zone keeps the time here, so this branch only shows it and returns. Falling through
    // would run the countdown below and end the objective as failed while the zone is being held.
    if (ObjectiveType == objectives::Wait) {
        GameObject* zone = resistZone.get();
        PrReachTarget* rt = zone ? zone->GetComponent<PrReachTarget>() : nullptr;
        if (m && rt) m->SetTimerText(floatToTimerString(std::fabs(rt->actualTimer)));
        return;
    }
    // Expiry is noticed one frame after the crossing: 0.01 s left minus a frame of 0.02 gives
    // -0.01, and the next frame takes the else branch.
    if (actualTimeLimit > 0) {
        actualTimeLimit -= world().time().deltaTime;
    } else {
        reachedTimeLimit = true;
        actualTimeLimit = 0;
        if (m) m->SetTimerText(floatToTimerString(0));
        ObjComplete(false);
        return;
    }
    // The sign is dropped for the frame that falls below zero: rounding -0.01 down would give -1
    // for minutes and seconds alike.
    if (m) m->SetTimerText(floatToTimerString(std::fabs(actualTimeLimit)));
}

void PrObjective::ObjComplete(bool isComplete) {
    // Makes the ending happen once: a late death or pickup after completion stops here.
    if (!objectiveActive) return;
    // The manager switches this object off during the call, with all it adopted. The releases
    // below then lift the adopted objects out from under it; a failed objective releases nothing.
    if (PrObjectivesManager* m = objectivesManager.get()) m->ObjectiveComplete(gameObject().name(), isComplete);
    if (isComplete) {
        // Wrecks and bodies stay in the level once the objective is gone.
        if (ObjectiveType == objectives::Destroy)
            for (const Ref<PrDestroyableActor>& t : detroyableTargets)
                if (PrDestroyableActor* a = t.get()) Release(a->gameObject());
        // A freed hostage stays where it was freed (taken items are gone already).
        if (ObjectiveType == objectives::Collect)
            for (const Ref<PrPickupObject>& t : pickupableObjects)
                if (PrPickupObject* p = t.get(); p && !p->gameObject().destroying()) Release(p->gameObject());
        // Spawners are released along with the listed enemies, so they are not left under a
        // switched-off parent.
        if (ObjectiveType == objectives::Kill) {
            for (const Ref<Behaviour>& s : enemySpawners)
                if (Behaviour* sp = s.get()) Release(sp->gameObject());
            for (const Ref<PrEnemyAI>& e : enemies)
                if (PrEnemyAI* ai = e.get()) Release(ai->gameObject());
        }
    }
    objectiveActive = false;
}

void PrObjective::EnemyDead() {
    ++actualEnemiesKilled;
    // Reaching the number or passing it both finish. With 3 to kill, the first two deaths move the
    // compass on and the third completes.
    if (actualEnemiesKilled >= enemiesToKill)
        ObjComplete(true);
    else if (usePlayerCompass)
        ActivateCompass();
}

void PrObjective::ActorDestroyed() {
    Log::Info("Actor Detroyed");
    ++actualActorsDestroyed;
    if (actualActorsDestroyed >= actorsToDestroy)
        ObjComplete(true);
    else if (usePlayerCompass)
        ActivateCompass();
}

// The item may still exist while this runs, being removed at the end of the frame; the compass
// search therefore relies on Taken to pass over it.
void PrObjective::CollectablePickup() {
    ++actualPickups;
    if (actualPickups >= actorsToPickup) {
        ObjComplete(true);
    } else if (usePlayerCompass) {
        Log::Info("actual pickups " + std::to_string(actualPickups));
        ActivateCompass();
    }
}

void PrObjective::ActivateCompass() {
    // The member list keeps its memory between searches, but must be emptied first or players of
    // the last search would linger in it.
    std::vector<GameObject*>& players = players_;
    players.clear();
    world().FindGameObjectsWithTag(tags::Player, players);
    for (GameObject* p : players) {
        PrTopDownCharInventory* inv = p->GetComponent<PrTopDownCharInventory>();
        if (!inv) continue;
        switch (ObjectiveType) {
            case objectives::Reach: inv->ActivateCompass(reachTarget.get()); break;
            case objectives::Destroy:
                // Points only if a single target is listed; with several the compass is left as it
                // was.
                if (detroyableTargets.size() == 1)
                    if (PrDestroyableActor* a = detroyableTargets[0].get()) inv->ActivateCompass(&a->gameObject());
                break;
            case objectives::Collect:
                // The compass ends on the last item still to be taken.
                for (const Ref<PrPickupObject>& t : pickupableObjects)
                    if (PrPickupObject* item = t.get(); item && !Taken(*item)) {
                        Log::Info("A name " + item->gameObject().name());
                        inv->ActivateCompass(&item->gameObject());
                        Log::Info(item->gameObject().name());
                    }
                break;
            // A new player could not find the zone to hold without it.
            case objectives::Wait: inv->ActivateCompass(resistZone.get()); break;
            // The next listed enemy still standing; those of spawners come to the player.
            case objectives::Kill:
                // One that is dying tells of its death before it counts as dead.
                for (const Ref<PrEnemyAI>& e : enemies)
                    if (PrEnemyAI* ai = e.get(); ai && !ai->dead && ai->vitals.health > 0) {
                        inv->ActivateCompass(&ai->gameObject());
                        // Leaves only the loop over the enemies, so the compass stays on the first
                        // one that qualifies.
                        break;
                    }
                break;
        }
    }
}

// Rounds down: 599.9 gives 09:59 and 0.9 already gives 00:00. Minutes are not wrapped into hours,
// so 6000 seconds read 100:00. Expects a value that is not negative.
std::string PrObjective::floatToTimerString(float timer) {
    const int minutes = static_cast<int>(std::floor(timer / 60.0f));
    const int seconds = static_cast<int>(std::floor(std::fmod(timer, 60.0f)));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

}  // namespace rescate
