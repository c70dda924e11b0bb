/*
 * Turns button presses into scene changes and pays the mission reward. The ways into the selection
 * screen, the training and the first mission first pass through SinglePlayerFromHere, which
 * rewrites the shared player record; the other scene changes leave that record alone. Saved
 * progress is touched in three places: the money entry on waking, the chosen mission, and the
 * reward.
 */
#include "frontend/LoadCharacter.h"

#include "frontend/SavedProgress.h"
#include "frontend/SceneFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(LoadCharacter) {
    r.field("playersSettings", &LoadCharacter::playersSettings)
        .message<&LoadCharacter::LoadsceneCharacters>("LoadsceneCharacters")
        .message<&LoadCharacter::LoadsceneMain>("LoadsceneMain")
        .message<&LoadCharacter::LoadsceneTraining>("LoadsceneTraining")
        .message<&LoadCharacter::LoadsceneUno>("LoadsceneUno")
        .message<&LoadCharacter::LoadsceneGameTypes>("LoadsceneGameTypes")
        .message<&LoadCharacter::restartScene>("restartScene")
        .message<&LoadCharacter::addexperiencie>("addexperiencie");
}

void LoadCharacter::Awake() { SavedProgress(world()).SetIfAbsent(keys::kMoney); }

// Keeps the character in slot 0, empties the later slots and marks only the first of four players
// as in the game. Without a record it does nothing, and the callers load their scene all the same.
void LoadCharacter::SinglePlayerFromHere() {
    // A local match played before would otherwise bring its mode and its other players into
    // the mission or the training.
    PrPlayerSettings* s = playersSettings.get();
    if (!s) return;
    s->TypeSelected = PrPlayerSettings::GameMode::SinglePlayer;
    for (size_t k = 1; k < s->selectedCharacters.size(); ++k) s->selectedCharacters[k] = {};
    s->playersInGame.assign(4, false);
    s->playersInGame[0] = true;
    // The count becomes 1 only if slot 0 holds a character; otherwise it keeps its former value.
    if (!s->selectedCharacters.empty() && s->selectedCharacters[0]) s->finalPlayerCount = 1;
}

void LoadCharacter::LoadsceneCharacters(int mision) {
    // Saved before the scene change, so the choice is already stored when the selection screen
    // loads.
    SavedProgress(world()).Set(keys::kChosenMission, mision);
    SinglePlayerFromHere();
    sceneflow::Load(world(), sceneflow::kSelection);
}

void LoadCharacter::LoadsceneMain() { sceneflow::Load(world(), sceneflow::kMainMenu); }

void LoadCharacter::LoadsceneTraining() {
    SinglePlayerFromHere();
    sceneflow::Load(world(), sceneflow::kTraining);
}

void LoadCharacter::LoadsceneUno() {
    SinglePlayerFromHere();
    sceneflow::Load(world(), sceneflow::kFirstMission);
}

void LoadCharacter::LoadsceneGameTypes() { sceneflow::Load(world(), sceneflow::kGameTypes); }

void LoadCharacter::restartScene() { sceneflow::Load(world(), world().scenes().activeSceneName()); }

void LoadCharacter::addexperiencie() {
    // A second press on the same completion screen would pay again and again.
    if (rewardPaid_) {
        Log::Info("The reward of this mission is already paid");
        return;
    }
    // The flag lives in this component and is not saved, so it holds back repeats only for as long
    // as the component exists.
    rewardPaid_ = true;
    SavedProgress(world()).PayMissionReward(world().scenes().activeSceneName());
}

}  // namespace rescate
