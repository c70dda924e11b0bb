/*
 * Handlers bound by message name look up the world's game controller on each press and hand the
 * work to it; when none is found, a press only logs a warning.
 */
#include "game/PrLevelScreen.h"

#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(PrLevelScreen) {
    r.message<&PrLevelScreen::NextLevel>("NextLevel")
        .message<&PrLevelScreen::Restart>("Restart")
        .message<&PrLevelScreen::MainMenu>("MainMenu");
}

PrGameSetup* PrLevelScreen::Game() const {
    PrGameSetup* g = world().FindObjectOfType<PrGameSetup>();
    if (!g) Log::Warn("The level screen finds no game controller");
    return g;
}

void PrLevelScreen::NextLevel() {
    // Tested here because NextLevelFromScreen does not check the stage itself.
    if (PrGameSetup* g = Game(); g && g->stage == PrGameSetup::GameStage::levelComplete) g->NextLevelFromScreen();
}

void PrLevelScreen::Restart() {
    if (PrGameSetup* g = Game()) g->RestartFromScreen();
}

void PrLevelScreen::MainMenu() {
    if (PrGameSetup* g = Game()) g->BackToMainMenu();
}

}  // namespace rescate
