#pragma once
// The slice of the character's inventory (health, weapons, HUD) that the character controller
// and the game controller use. The inventory behaviour implements it; both find it with On().
#include "platform/core/Math.h"

namespace rescate {

class Behaviour;
class GameObject;
class PrPlayerSettings;

class CharacterInventoryLink {
public:
    virtual ~CharacterInventoryLink() = default;

    // The first behaviour of `go` that implements this link, or null.
    static CharacterInventoryLink* On(const GameObject& go);
    // Same, searching `go` and then its descendants.
    static CharacterInventoryLink* InChildren(const GameObject& go);
    static Behaviour* AsBehaviour(CharacterInventoryLink* link);

    // --- flags exchanged with the controller every step -------------------------------------
    virtual bool GetAiming() const = 0;
    virtual void SetAiming(bool aiming) = 0;
    virtual bool GetUsingObject() const = 0;
    virtual float GetActualStamina() const = 0;
    virtual void SetActualStamina(float stamina) = 0;
    virtual bool GetAlwaysAim() const = 0;
    virtual void SetUsingStamina(bool using_) = 0;
    virtual bool GetIsDead() const = 0;
    virtual void SetIsDead(bool dead) = 0;
    // A roll or jump starts: the active weapon's laser sight off and its reload cancelled.
    virtual void StopActiveWeaponForEvade() = 0;

    // --- what the game controller sets when it spawns the character ---------------------------
    virtual int GetTeam() const = 0;
    virtual void SetTeam(int team) = 0;
    virtual GameObject* GetHUDDamageFullScreen() const = 0;
    virtual void SetSplitScreen(bool active, int tPlayers) = 0;
    virtual void SetPlayerColors(int mode, int team, PrPlayerSettings* playerSettings) = 0;
    virtual void DestroyHUD() = 0;
};

}  // namespace rescate
