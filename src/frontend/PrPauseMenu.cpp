#include "frontend/PrPauseMenu.h"

#include "frontend/PrSettingsMenu.h"
#include "frontend/SceneFlow.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate {

RESCATE_REFLECT(PrPauseMenu) {
    r.field("panel", &PrPauseMenu::panel)
        .field("settingsPanel", &PrPauseMenu::settingsPanel)
        .field("pausado", &PrPauseMenu::pausado)
        .message<&PrPauseMenu::Pausar>("Pausar")
        .message<&PrPauseMenu::Reanudar>("Reanudar")
        .message<&PrPauseMenu::Reiniciar>("Reiniciar")
        .message<&PrPauseMenu::Ajustes>("Ajustes")
        .message<&PrPauseMenu::AjustesCerrados>("AjustesCerrados")
        .message<&PrPauseMenu::MenuPrincipal>("MenuPrincipal");
}

void PrPauseMenu::Awake() {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

PrSettingsMenu* PrPauseMenu::Settings() const {
    GameObject* s = settingsPanel.get();
    return s ? s->GetComponent<PrSettingsMenu>() : nullptr;
}

void PrPauseMenu::Update() {
    Input& in = Input::Of(world());
    if (PrSettingsMenu* s = Settings(); s && s->OwnsEscape()) return;
    // Escape or a pad's Back (View) button opens it (B is a move in play, Start respawns);
    // Escape, B or Back closes it. Taking the press keeps the menu just opened from reading it
    // as its own back.
    const bool padMenu = in.GetPadButtonDown(0, PadButton::Back);
    if (pausado) {
        if (in.TakeMenuBack() || padMenu) Reanudar();
    } else if ((in.GetKeyDown(Key::Escape) && in.TakeMenuBack()) || padMenu) {
        Pausar();
    }
}

void PrPauseMenu::Pausar() {
    if (pausado) return;
    pausado = true;
    // A revive panel may already hold the game still; resuming gives back what was there.
    resumeScale_ = world().time().timeScale;
    world().time().timeScale = 0;
    if (GameObject* p = panel.get()) p->SetActive(true);
}

void PrPauseMenu::Reanudar() {
    if (!pausado) return;
    pausado = false;
    // B (a roll) or the click that resumed must not also act in the game.
    Input::Of(world()).HoldUntilReleased();
    world().time().timeScale = resumeScale_;
    if (PrSettingsMenu* s = Settings()) s->Cerrar();
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void PrPauseMenu::Ajustes() {
    if (PrSettingsMenu* s = Settings()) {
        s->Abrir();
        if (GameObject* p = panel.get()) p->SetActive(false);
    }
}

void PrPauseMenu::AjustesCerrados() {
    if (GameObject* p = panel.get()) p->SetActive(pausado);
}

void PrPauseMenu::Reiniciar() {
    Reanudar();
    sceneflow::Load(world(), world().scenes().activeSceneName());
}

void PrPauseMenu::MenuPrincipal() {
    Reanudar();
    sceneflow::Load(world(), sceneflow::kMainMenu);
}

// Leaving the level while paused must not leave the next scene frozen.
void PrPauseMenu::OnDestroy() {
    if (pausado) world().time().timeScale = resumeScale_;
}

}  // namespace rescate
