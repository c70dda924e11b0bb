/*
 * Implements the character's inventory interface with public fields: getters return them, setters
 * store into them, and the remaining calls are counted or have their arguments recorded. A test
 * can therefore set up a state directly and afterwards read what the controller asked for.
 */
#pragma once
// A stand-in for the character's inventory: plain flags and a journal of the game
// controller's calls, so controller and game-setup tests need no weapons or HUD.
#include <string>
#include <vector>

#include "character/CharacterInventoryLink.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate::test {

class TestInventory : public Behaviour, public CharacterInventoryLink {
    RESCATE_CLASS(TestInventory, Behaviour)
public:
    bool Aiming = false;
    bool UsingObject = false;
    float ActualStamina = 1;
    bool alwaysAim = false;
    bool UsingStamina = false;
    bool isDead = false;
    int team = 0;
    Ref<GameObject> HUDDamageFullScreen;
    // Counts rather than flags, so a test can tell one call from a repeated one.
    int weaponStops = 0;
    int hudDestroyed = 0;
    bool splitActive = false;
    int splitPlayers = 0;
    // -1 until SetPlayerColors is called, so a call that passes 0 can be told from no call.
    int colorMode = -1;
    int colorTeam = -1;

    bool GetAiming() const override { return Aiming; }
    void SetAiming(bool a) override { Aiming = a; }
    bool GetUsingObject() const override { return UsingObject; }
    float GetActualStamina() const override { return ActualStamina; }
    void SetActualStamina(float s) override { ActualStamina = s; }
    bool GetAlwaysAim() const override { return alwaysAim; }
    void SetUsingStamina(bool u) override { UsingStamina = u; }
    bool GetIsDead() const override { return isDead; }
    void SetIsDead(bool d) override { isDead = d; }
    void StopActiveWeaponForEvade() override { ++weaponStops; }
    int GetTeam() const override { return team; }
    void SetTeam(int t) override { team = t; }
    // Hands out the plain pointer held by the Ref, without passing on ownership.
    GameObject* GetHUDDamageFullScreen() const override { return HUDDamageFullScreen.get(); }
    void SetSplitScreen(bool active, int players) override {
        splitActive = active;
        splitPlayers = players;
    }
    // The settings pointer is ignored; only the mode and team are recorded.
    void SetPlayerColors(int mode, int t, PrPlayerSettings*) override {
        colorMode = mode;
        colorTeam = t;
    }
    void DestroyHUD() override { ++hudDestroyed; }
};

}  // namespace rescate::test
