#include "frontend/PrPauseMenu.h"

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
        .message<&PrPauseMenu::CerrarAjustes>("CerrarAjustes")
        .message<&PrPauseMenu::MenuPrincipal>("MenuPrincipal");
}

void PrPauseMenu::Awake() {
    for (GameObject* p : {panel.get(), settingsPanel.get()})
        if (p) p->SetActive(false);
}

void PrPauseMenu::Update() {
    if (!Input::Of(world()).GetKeyDown(Key::Escape)) return;
    if (GameObject* s = settingsPanel.get(); s && s->activeSelf()) {
        CerrarAjustes();
    } else if (pausado) {
        Reanudar();
    } else {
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
    world().time().timeScale = resumeScale_;
    for (GameObject* p : {panel.get(), settingsPanel.get()})
        if (p) p->SetActive(false);
}

void PrPauseMenu::Ajustes() {
    if (GameObject* s = settingsPanel.get()) {
        s->SetActive(true);
        if (GameObject* p = panel.get()) p->SetActive(false);
    }
}

void PrPauseMenu::CerrarAjustes() {
    if (GameObject* s = settingsPanel.get()) s->SetActive(false);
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
