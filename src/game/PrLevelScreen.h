#pragma once
// The buttons of the level's end screens (game over, level complete): they reach the level's
// game controller, which knows the mode's level list, the lives and the carried-over record.
#include "platform/core/Behaviour.h"

namespace rescate {

class PrGameSetup;

class PrLevelScreen : public Behaviour {
    RESCATE_CLASS(PrLevelScreen, Behaviour)
public:
    // The next scene of the mode's list (only once the level is complete).
    void NextLevel();
    // Back into this level: from the last objective while a life is left, else afresh.
    void Restart();
    void MainMenu();

private:
    PrGameSetup* Game() const;
};

}  // namespace rescate
