// The game controller's side of the level's interactables and of the carried-over record:
// pickups and item spawners get their set-up at level start; a game over marks the record to
// resume with one life fewer; a completed level saves into it; a restart reads it back.
#include "game/PrGameSetup.h"

#include <nlohmann/json.hpp>

#include "character/PrPlayerInfo.h"
#include "character/PrTopDownCharController.h"
#include "objectives/PrItemsSpawner.h"
#include "objectives/PrObjectivesManager.h"
#include "objectives/PrPickupObject.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Reflect.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {


void PrGameSetup::SetUpPickups() {
    World& w = world();
    std::vector<GameObject*> found;
    w.FindGameObjectsWithTag(tags::Pickup, found);
    pickups.assign(found.begin(), found.end());
    for (GameObject* go : found)
        if (PrPickupObject* p = go->GetComponent<PrPickupObject>()) {
            p->ColorSetup = playerSettings;
            p->weaponNames = weaponNames;
            p->Initialize();
        }
    std::vector<PrItemsSpawner*> spawners;
    w.FindObjectsOfType(spawners);
    for (PrItemsSpawner* s : spawners) {
        s->settings = playerSettings;
        s->weaponNames = weaponNames;
    }
}

void PrGameSetup::ResumeFromRecord() {
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    if (!info) return;
    if (!info->loadPrevSettings) {
        // A fresh start: until an objective ends, a restart puts the player back at the spawn.
        if (PrTopDownCharController* c = ControllerOf(0)) info->lastPlayerPosition = c->transform().position();
        return;
    }
    // The objective that was running at the game over is the next to run.
    if (PrObjectivesManager* om = ObjectivesManagerHere()) om->ResumeAt(info->lastObjectiveActive);
    if (PrTopDownCharController* c = ControllerOf(0)) c->transform().SetPosition(info->lastPlayerPosition);
    if (useLives && !livesPerPlayer.empty()) livesPerPlayer[0] = info->lives;
    if (GameObject* ui = actualGameOverUI.get()) {
        Log::Info("Turning Off GameOver UI");
        ui->SetActive(false);
    }
}

void PrGameSetup::UpdateLastPlayerPosObjective(int thePlayer) {
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    if (!info) return;
    if (PrTopDownCharController* c = ControllerOf(thePlayer)) info->lastPlayerPosition = c->transform().position();
}

void PrGameSetup::RecordGameOver() {
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    if (!info) return;
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (!ControllerOf(i)) continue;
        info->loadPrevSettings = true;
        if (PrObjectivesManager* om = objectivesManager.get()) info->lastObjectiveActive = om->actualObjective;
        if (useLives && !livesPerPlayer.empty()) info->lives = livesPerPlayer[0] - 1;
    }
}

void PrGameSetup::SaveCarryOver() {
    for (int i = 0; i < kMaxPlayers; ++i)
        if (PrTopDownCharController* c = ControllerOf(i)) c->SavePlayerInfo();
    // The next level starts at its own beginning: a resume point of this one means nothing there.
    if (PrPlayerInfo* info = PrPlayerInfo::player1.get()) {
        info->loadPrevSettings = false;
        info->lastObjectiveActive = 0;
    }
}

}  // namespace rescate
