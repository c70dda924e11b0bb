#pragma once
// The front end's button actions: scene changes and the mission reward.
#include "platform/core/Behaviour.h"
#include "records/PrPlayerSettings.h"

namespace rescate {

class LoadCharacter : public Behaviour {
    RESCATE_CLASS(LoadCharacter, Behaviour)
public:
    // The record the selection screen fills; the menu's ways into a level reset it to one player.
    Ref<PrPlayerSettings> playersSettings;

    void Awake() override;

    // Opens the selection screen for mission `mision` (0 to 5).
    void LoadsceneCharacters(int mision);
    void LoadsceneMain();
    void LoadsceneTraining();
    void LoadsceneUno();
    // The game-type menu of local play.
    void LoadsceneGameTypes();
    void restartScene();
    // The mission reward of the level this sits in; paid once per visit of the level.
    void addexperiencie();

    bool rewardPaid() const { return rewardPaid_; }

private:
    void SinglePlayerFromHere();

    bool rewardPaid_ = false;
};

}  // namespace rescate
