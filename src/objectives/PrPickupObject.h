#pragma once
// A thing lying in the level that a player character takes by standing in its trigger and
// pressing use: the base of the five kinds (ammunition, grenades, health, key, weapon). It
// shows a highlight ring and its name while a character is near, and when taken applies its
// kind's effect, tells the objectives above it and is removed (a hostage, "Rehen...", is
// freed instead).
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "records/PrPlayerSettings.h"

namespace rescate {

class Renderer;
class TextMesh;
class PrTopDownCharInventory;

class PrPickupObject : public Behaviour {
    RESCATE_CLASS(PrPickupObject, Behaviour)
public:
    Ref<GameObject> Player;  // the character standing in the trigger
    Ref<Renderer> MeshSelector;
    bool ShowSelectorAlways = false;
    Ref<PrPlayerSettings> ColorSetup;
    bool activeColor = false;
    bool showText = false;
    Ref<TextMesh> UseText;
    std::string itemName = "item";
    std::vector<std::string> weaponNames;  // by weapon number

    void Awake() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    virtual void SetName() {}
    // The set-up the game controller (or a spawner) runs once it handed over the settings.
    void Initialize();
    void ChangeColor();
    // Taken by a character whose active weapon slot is `ActiveWeapon`.
    virtual void PickupObjectNow(int ActiveWeapon);

protected:
    // The inventory of `Player`, or null when nobody stands in the trigger.
    PrTopDownCharInventory* Taker() const;
    void ShowHighlight();
};

}  // namespace rescate
