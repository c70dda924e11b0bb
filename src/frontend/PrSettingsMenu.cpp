/*
 * Edits the player's saved settings: volumes, dead zone, screen mode and the keys of player 1's
 * actions. Abrir loads the settings, reads the action list from input.json with the saved bindings
 * applied, and fills the controls through Show. Each change is written into settings_ and then
 * saved; volumes, dead zone and keys also take effect at once. Update serves the back button and,
 * while esperandoTecla is set, waits for the key that Rebind gives to the action at accion. Cerrar
 * tells the parent objects, which is how a pause menu gets its panel back.
 */
#include "frontend/PrSettingsMenu.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/ui/UiNavigator.h"

namespace rescate {

// Messages are matched by these strings, apart from the method names, so a renamed string must
// also change wherever it is sent.
RESCATE_REFLECT(PrSettingsMenu) {
    using C = PrSettingsMenu;
    r.field("panel", &C::panel)
        .field("musicSlider", &C::musicSlider)
        .field("effectsSlider", &C::effectsSlider)
        .field("deadZoneSlider", &C::deadZoneSlider)
        .field("fullscreenText", &C::fullscreenText)
        .field("actionText", &C::actionText)
        .field("keyText", &C::keyText)
        .field("statusText", &C::statusText)
        .field("settingsPath", &C::settingsPath)
        .field("accion", &C::accion)
        .field("esperandoTecla", &C::esperandoTecla)
        .field("abierto", &C::abierto)
        .message<&C::Abrir>("Abrir")
        .message<&C::Cerrar>("Cerrar")
        .message<&C::MusicVolume>("MusicVolume")
        .message<&C::EffectsVolume>("EffectsVolume")
        .message<&C::DeadZone>("DeadZone")
        .message<&C::CambiarPantalla>("CambiarPantalla")
        .message<&C::AccionSiguiente>("AccionSiguiente")
        .message<&C::AccionAnterior>("AccionAnterior")
        .message<&C::CambiarTecla>("CambiarTecla");
}

namespace {
constexpr float kDefaultDeadZone = 0.19f;  // the input map's own
void SetText(const Ref<ui::Text>& t, std::string s) {
    if (ui::Text* p = t.get()) p->SetText(std::move(s));
}
// Goes by the last character alone, the same suffix the selection screen adds for slots 1 to 3. An
// action of player 1 whose name ends in 2, 3 or 4 would be left out too.
bool OtherPlayers(const std::string& name) {
    char last = name.empty() ? '\0' : name.back();
    return last == '2' || last == '3' || last == '4';
}
}  // namespace

std::string PrSettingsMenu::Path() const { return settingsPath.empty() ? UserSettings::DefaultPath() : settingsPath; }

void PrSettingsMenu::ReadActions() {
    actions_.clear();
    secondKeys_.clear();
    std::ifstream in(world().assets().Resolve("input.json"));
    // Parses without exceptions and allows comments. A missing or broken file gives a value that
    // is no object, so the lists stay empty and the menu offers no keys to change.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
    if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array()) return;
    // Must come before the loop, so the list holds the keys in force and not the ones the file
    // ships with.
    settings_.ApplyBindings(doc);
    // Player 1's keyboard actions, each side of a two-way axis on its own.
    for (const nlohmann::json& a : doc["axes"]) {
        if (!a.is_object() || a.value("type", std::string("buttons")) != "buttons") continue;
        std::string name = a.value("name", std::string());
        if (name.empty() || OtherPlayers(name)) continue;
        for (const char* side : {"positive", "negative"}) {
            std::string key = a.value(side, std::string());
            // Tests whether the key begins with "joystick"; pad buttons cannot be rebound here.
            if (key.empty() || key.rfind("joystick", 0) == 0) continue;
            bool known = false;
            // When the file has several entries for the same action and side, the first keyboard
            // key found is the one listed.
            for (const Action& x : actions_) known = known || (x.name == name && x.side == side);
            if (!known) actions_.push_back({name, side, key});
        }
        for (const char* side : {"altPositive", "altNegative"}) {
            std::string key = a.value(side, std::string());
            if (!key.empty() && key.rfind("joystick", 0) != 0) secondKeys_.push_back({name, side, key});
        }
    }
}

std::string PrSettingsMenu::Label(const Action& a) const {
    bool up = false, down = false;
    for (const Action& x : actions_) {
        up = up || (x.name == a.name && x.side == "positive");
        down = down || (x.name == a.name && x.side == "negative");
    }
    // The sign appears only when the action has a key on both sides: one with positive and
    // negative keys shows as name " +" and name " -", one with a single side as the bare name.
    if (!up || !down) return a.name;
    return a.name + (a.side == "positive" || a.side == "altPositive" ? " +" : " -");
}

namespace {
// Keys the game answers itself, whatever the bindings say.
const char* KeptBy(Key k) {
    // The words complete a sentence that Rebind starts with the key's name. Null means the key is
    // free to bind.
    switch (k) {
        case Key::Escape: return "pauses and goes back";
        case Key::F1: return "shows the enemies' thoughts";
        case Key::F4: return "switches the split screen";
        case Key::F5: case Key::F6: case Key::F7: case Key::F8: return "restarts the match";
        case Key::F9: return "compiles the level again";
        case Key::F12: return "opens the inspector";
        default: return nullptr;
    }
}
}  // namespace

bool PrSettingsMenu::Rebind(Key key) {
    if (actions_.empty()) return false;
    const std::string name(KeyName(key));
    // accion is in range here because Show wraps it whenever there are actions, and a key is
    // awaited only after Show has run.
    Action& a = actions_[static_cast<size_t>(accion)];
    auto refuse = [&](const std::string& why) {
        SetText(statusText, why);
        Log::Info(why);
        return false;
    };
    if (const char* what = KeptBy(key)) return refuse(name + " " + what + ": pick another key");
    // The same key doing two things would fire both at every press.
    for (const Action& x : secondKeys_) {
        // Choosing the second key of the same action and direction is allowed, since both then do
        // the same thing.
        bool sameWay = x.name == a.name && (x.side == "altPositive") == (a.side == "positive");
        if (KeyFromName(x.key) == key && !sameWay) return refuse(name + " is already the second key of " + Label(x));
    }
    const std::string old = a.key;
    settings_.bindings[a.name][a.side] = name;
    std::string said = "Key of " + Label(a) + " is now " + name;
    // actions_ still holds the keys from before the change, so the comparison finds the former
    // owner. If A has Space and B has F, giving F to A hands Space to B.
    for (const Action& x : actions_)
        if (&x != &a && KeyFromName(x.key) == key) {
            // The other action takes this one's old key, so no action is left without one.
            settings_.bindings[x.name][x.side] = old;
            said += "; " + Label(x) + " takes " + old;
        }
    settings_.LoadInputMap(Input::Of(world()), world().assets().Resolve("input.json"));
    // Clears and refills actions_, which leaves the reference a dangling; nothing after this line
    // may use it.
    ReadActions();
    if (!Save()) said += " (not saved)";
    // Set after Save, which writes its own words into the same text.
    SetText(statusText, said);
    Log::Info(said);
    return true;
}

void PrSettingsMenu::Awake() {
    if (GameObject* p = panel.get()) p->SetActive(false);
}

void PrSettingsMenu::Abrir() {
    // The saved bindings must be loaded before ReadActions, which applies them to the list.
    settings_.Load(Path());
    ReadActions();
    esperandoTecla = false;
    abierto = true;
    if (GameObject* p = panel.get()) p->SetActive(true);
    SetText(statusText, "");
    Show();
}

void PrSettingsMenu::Cerrar() {
    // The pause menu calls this on every resume, even with the settings closed. Returning early
    // avoids a stray message and a false closedFrame_.
    if (!abierto) return;
    abierto = false;
    esperandoTecla = false;
    closedFrame_ = world().time().frameCount;
    if (GameObject* p = panel.get()) p->SetActive(false);
    if (Transform* up = gameObject().transform().parent()) world().SendMessageUpwards(up->gameObject(), Name("AjustesCerrados"));
}

// Stays true for the rest of the closing frame, so the press that closed this menu does not also
// resume the game, whichever Update runs first. Closed in frame 500, it is false again from 501.
bool PrSettingsMenu::OwnsEscape() const { return abierto || closedFrame_ == world().time().frameCount; }

void PrSettingsMenu::Show() {
    // Putting the saved values on the sliders calls back into this menu; that is no change to save.
    showing_ = true;
    if (ui::Slider* s = musicSlider.get()) s->SetValue(settings_.musicVolume);
    if (ui::Slider* s = effectsSlider.get()) s->SetValue(settings_.effectsVolume);
    // A negative dead zone means none was chosen, so the slider shows the default without storing
    // it.
    if (ui::Slider* s = deadZoneSlider.get()) s->SetValue(settings_.gamepadDeadZone >= 0 ? settings_.gamepadDeadZone : kDefaultDeadZone);
    showing_ = false;
    SetText(fullscreenText, settings_.fullscreen ? "Fullscreen" : "Windowed");
    if (actions_.empty()) return;
    // Adding the size before the second remainder handles negatives: with 5 actions, -1 becomes 4
    // and 5 becomes 0.
    accion = (accion % static_cast<int>(actions_.size()) + static_cast<int>(actions_.size())) % static_cast<int>(actions_.size());
    const Action& a = actions_[static_cast<size_t>(accion)];
    SetText(actionText, Label(a));
    SetText(keyText, esperandoTecla ? "press a key..." : a.key);
}

bool PrSettingsMenu::Save() {
    // Filling the sliders is not a change, so this reports success without touching the file.
    if (showing_) return true;
    bool ok = settings_.Save(Path());
    SetText(statusText, ok ? "Saved" : "Could not save the settings");
    return ok;
}

void PrSettingsMenu::MusicVolume(float v) {
    if (showing_) return;
    settings_.musicVolume = std::clamp(v, 0.0f, 1.0f);
    AudioSystem::Of(world()).SetMusicVolume(settings_.musicVolume);
    Save();
}

void PrSettingsMenu::EffectsVolume(float v) {
    if (showing_) return;
    settings_.effectsVolume = std::clamp(v, 0.0f, 1.0f);
    AudioSystem::Of(world()).SetEffectsVolume(settings_.effectsVolume);
    Save();
}

void PrSettingsMenu::DeadZone(float v) {
    if (showing_) return;
    settings_.gamepadDeadZone = std::clamp(v, 0.0f, 0.9f);
    // Loads the input map again with the new value, so the change is felt at once.
    settings_.LoadInputMap(Input::Of(world()), world().assets().Resolve("input.json"));
    Save();
}

void PrSettingsMenu::CambiarPantalla() {
    settings_.fullscreen = !settings_.fullscreen;
    Show();
    Save();
    SetText(statusText, "Saved: the screen changes at the next launch");
}

void PrSettingsMenu::AccionSiguiente() {
    // May run past the end; Show wraps it. Moving to another action also gives up a pending key
    // change.
    ++accion;
    esperandoTecla = false;
    Show();
}

void PrSettingsMenu::AccionAnterior() {
    --accion;
    esperandoTecla = false;
    Show();
}

void PrSettingsMenu::CambiarTecla() {
    if (actions_.empty()) return;
    esperandoTecla = true;
    Show();
}

void PrSettingsMenu::Update() {
    if (!abierto) return;
    Input& in = Input::Of(world());
    // The key pressed to rebind an action must not also move the focus or press a button.
    if (GameObject* p = panel.get())
        if (auto* nav = p->GetComponent<ui::UiNavigator>()) nav->holdKeys = esperandoTecla;
    if (in.TakeMenuBack()) {
        // Back (Escape or B) first gives up a key change, then closes the menu.
        if (esperandoTecla) {
            esperandoTecla = false;
            Show();
        } else {
            Cerrar();
        }
        return;
    }
    // Only keyboard keys: the click on the key box is not the new key.
    if (!esperandoTecla) return;
    // If several keys go down in the same frame, the first in enum order is taken.
    for (int k = static_cast<int>(Key::A); k < static_cast<int>(Key::Mouse0); ++k) {
        auto key = static_cast<Key>(k);
        if (!in.GetKeyDown(key)) continue;
        // holdKeys was set at the top of this Update and stays on until the next one, so the
        // chosen key does not reach the navigation in this frame.
        esperandoTecla = false;
        // A refused key also ends the wait, with the reason left in the status text; the player
        // has to ask for the change again.
        Rebind(key);
        Show();
        return;
    }
}

}  // namespace rescate
