#pragma once
// The pause menu of a level: Escape or a pad's Back button stops game time and opens it;
// resume, restart, settings and the main menu; Escape, B or Back resumes. Menus keep working on unscaled time while
// the game stands still.
#include "platform/core/Behaviour.h"

namespace rescate {

class PrSettingsMenu;

class PrPauseMenu : public Behaviour {
    RESCATE_CLASS(PrPauseMenu, Behaviour)
public:
    Ref<GameObject> panel;          // the pause menu itself
    Ref<GameObject> settingsPanel;  // holds the settings menu opened from it
    bool pausado = false;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Pausar();
    void Reanudar();
    void Reiniciar();
    void Ajustes();
    void AjustesCerrados();
    void MenuPrincipal();

private:
    PrSettingsMenu* Settings() const;
    float resumeScale_ = 1;
};

}  // namespace rescate
