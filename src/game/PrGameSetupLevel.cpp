// The game controller's side of the end screens' buttons.
#include "character/PrPlayerInfo.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace rescate {

namespace {
constexpr const char* kMainMenu = "Profersor";
}

void PrGameSetup::RestartFromScreen() {
    // With lives used up the carried-over record would bring back a player with none left.
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    const bool livesLeft = !useLives || livesPerPlayer.empty() || livesPerPlayer[0] >= 1;
    if (stage == GameStage::levelComplete || !livesLeft) {
        if (info) info->loadPrevSettings = false;
        Log::Info("Restarting the level afresh");
    }
    RestartLvlFromLastObjective(actualPlayerCount);
}

void PrGameSetup::NextLevelFromScreen() {
    Log::Info("Level Complete - Loading Next Level");
    if (mode == GameMode::SinglePlayer) SaveCarryOver();
    if (LoadNextLevel()) return;
    Log::Info("No next level in the list: back to the main menu");
    BackToMainMenu();
}

void PrGameSetup::BackToMainMenu() {
    if (!world().scenes().LoadScene(kMainMenu)) Log::Warn(std::string("The main menu ") + kMainMenu + " is not built");
}

}  // namespace rescate
