#pragma once
// The settings menu: music and effects volumes, fullscreen or windowed, a key for each action
// of the input map and the gamepad dead zone, kept in the player's settings file. Volumes and
// keys take effect at once; the screen mode at the next launch.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/input/Key.h"
#include "platform/input/UserSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace rescate {

class PrSettingsMenu : public Behaviour {
    RESCATE_CLASS(PrSettingsMenu, Behaviour)
public:
    Ref<GameObject> panel;  // what shows while the menu is open
    Ref<ui::Slider> musicSlider, effectsSlider, deadZoneSlider;
    Ref<ui::Text> fullscreenText, actionText, keyText, statusText;
    std::string settingsPath;  // empty: the player's own settings file
    int accion = 0;            // the action shown for rebinding
    bool esperandoTecla = false;
    bool abierto = false;

    void Awake() override;
    void Update() override;

    void Abrir();
    // Closes the menu and tells the menu it was opened from ("AjustesCerrados").
    void Cerrar();
    // Escape belongs to this menu while it is open, and in the frame it closed.
    bool OwnsEscape() const;

    void MusicVolume(float v);
    void EffectsVolume(float v);
    void DeadZone(float v);
    void CambiarPantalla();
    void AccionSiguiente();
    void AccionAnterior();
    // The next key pressed becomes the shown action's key; Escape keeps the old one.
    void CambiarTecla();

    struct Action {
        std::string name;  // the input map's entry
        std::string side;  // "positive" or "negative"
        std::string key;   // the key it has now
    };
    const std::vector<Action>& actions() const { return actions_; }
    // Gives the shown action `key`. A key another action has swaps the two; a key the game
    // keeps for itself, or the hidden second key of another action, is refused. The status
    // line says which; false when refused.
    bool Rebind(Key key);
    const UserSettings& settings() const { return settings_; }

private:
    void ReadActions();
    std::string Label(const Action& a) const;
    void Show();
    bool Save();
    std::string Path() const;

    UserSettings settings_;
    std::vector<Action> actions_;
    std::vector<Action> secondKeys_;  // the map's alternative keys, not rebound here
    bool showing_ = false;
    int closedFrame_ = -1;
};

}  // namespace rescate
