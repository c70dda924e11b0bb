#pragma once
// The second behaviour of every player character, beside its controller. Its pieces live in
// their own sources: the weapon belt (PrTopDownCharInventoryWeapons.cpp: slots, switching,
// firing, reloads, melee, grenades), the vitals and death (PrTopDownCharInventoryVitals.cpp, on
// the shared Vitals), the HUD layout, noise and footsteps (PrTopDownCharInventoryHUD.cpp), what
// it does with the world around it: pickups and devices in reach, the use button, keys and the
// compass (PrTopDownCharInventoryUse.cpp), the carried-over record (PrPlayerInfo.cpp); creation,
// stamina and the frame stay in PrTopDownCharInventory.cpp.
#include <array>
#include <string>
#include <vector>

#include "character/CharacterInventoryLink.h"
#include "records/PrPlayerSettings.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "weapons/DamageLooks.h"
#include "weapons/Vitals.h"

namespace rescate {

class Animator;
class AudioSource;
class Collider;
class Renderer;
class PrCharacterIK;
class PrTopDownCharController;
class ParticleSystem;
class PrWeapon;
class PrWeaponList;
class SphereCollider;
class TextMesh;
namespace ui {
class Canvas;
class Joystick;
}

class PrTopDownCharInventory : public Behaviour, public CharacterInventoryLink {
    RESCATE_CLASS(PrTopDownCharInventory, Behaviour)
public:
    int price = 0;
    std::string characterName = "Soldier";
    bool changeColorsInMultiplayer = true;
    // Reflected as "Health" (the start), "ActualHealth" (points left), "temperature"... and
    // "Damaged", "DamagedTimer"; the player's flash fades at kFlashFade.
    Vitals vitals;
    static constexpr float kFlashFade = 10;  // per second
    bool oneShotHealth = false;
    float Stamina = 1;
    float StaminaRecoverSpeed = 0.5f;   // per second
    float ActualStamina = 1;
    float StaminaRecoverLimit = 0.5f;   // seconds of pause after exhaustion
    float ActualStaminaRecover = 0.5f;
    bool UsingStamina = false;
    bool isDead = false;
    Ref<SphereCollider> NoiseTrigger;
    float actualNoise = 0;        // metres
    float noiseDecaySpeed = 10;   // metres per second
    int enemyTeam = 1;
    bool alwaysAim = false;
    int playerWeaponLimit = 2;
    std::vector<Ref<PrWeapon>> InitialWeapons;
    float lastWeaponChange = 0;
    bool Armed = true;
    std::vector<Ref<GameObject>> Weapon;
    std::vector<int> actualWeaponTypes;
    int ActiveWeapon = 0;
    bool CanShoot = true;
    Ref<PrWeaponList> WeaponListObject;
    std::vector<Ref<GameObject>> WeaponList;
    Ref<GameObject> WeaponR;
    Ref<GameObject> WeaponL;
    bool aimingIK = false;
    bool useArmIK = true;
    int team = 0;
    bool meleeActive = false;
    float meleeRate = 1;
    Ref<GameObject> meleeWeapon;
    Ref<GameObject> actualMeleeWeapon;
    bool waitingArmIK = false;
    float ThrowGrenadeMaxForce = 100;
    Ref<GameObject> grenadesPrefab;
    int maxGrenades = 10;
    int grenadesCount = 5;
    bool isThrowing = false;
    bool Aiming = false;
    float FireRateTimer = 0;
    float LastFireTimer = 0;
    Ref<GameObject> AimTarget;
    Ref<GameObject> DamageFX;
    Vec3 LastHitPos{0};
    std::vector<Ref<Renderer>> MeshRenderers;
    // Reflected as "frozenVFX", "actualSplatVFX", "explosiveDeath"...: the effects of hurts and death.
    DamageLooks looks;
    bool useRagdollDeath = false;
    float ragdollForceFactor = 1;
    float FootStepsRate = 0.4f;
    float GeneralFootStepsVolume = 1;
    std::vector<std::string> Footsteps;  // sound clips
    float LastFootStepTime = 0;
    Ref<AudioSource> Audio;
    float UseAngle = 75;
    Ref<GameObject> UsableObject;
    bool UsingObject = false;
    Ref<GameObject> PickupObj;
    int BlueKeys = 0;
    int RedKeys = 0;
    int YellowKeys = 0;
    int FullKeys = 0;
    // One icon per key colour (Blue, Yellow, Red, Full), shown while the character holds one,
    // with the count in a text below it.
    std::vector<Ref<GameObject>> HUDKeyIcons;
    Ref<GameObject> Compass;
    Ref<TextMesh> CompassDistance;
    bool CompassActive = false;
    Ref<GameObject> CompassTarget;
    Ref<GameObject> HUDHealthBar;
    Ref<GameObject> HUDHealthText;    // the points left, on the bar
    Ref<GameObject> HUDHitMarker;     // shown at the aim marker when this player's shot lands
    float hitMarkerTime = 0.18f;      // seconds
    float lowHealthFraction = 0.3f;   // of the start health; at or below it the HUD pulses
    std::string HurtSFX = "hurt";
    std::string HitSFX = "hit_marker";
    std::string PickupSFX = "pickup";
    Ref<GameObject> HUDStaminaBar;
    Ref<GameObject> HUDDamageFullScreen;
    Ref<GameObject> HUDWeaponPicture;
    Ref<GameObject> HUDWeaponBullets;
    Ref<GameObject> HUDWeaponBulletsBar;
    Ref<GameObject> HUDWeaponClips;
    Ref<GameObject> HUDUseHelper;
    Ref<GameObject> HUDColorBar;
    Ref<GameObject> HUDGrenadesIcon;
    Ref<GameObject> HUDGrenadesCount;
    Ref<GameObject> quickReloadPanel;
    Ref<GameObject> quickReloadMarker;
    Ref<GameObject> quickReloadZone;
    bool useQuickReload = true;
    float multiplayerHUDOffset = 0;
    bool splitScreen = false;
    int totalPlayers = 1;
    // The HUD's size in a split view against a full window of the view's size: a quarter's
    // HUD at 1 would be half the full one, too small to read across a room.
    float splitScaleFactor = 1.4f;
    Ref<PrTopDownCharController> charController;
    Ref<Animator> charAnimator;
    std::vector<Ref<GameObject>> Canvases;
    Ref<GameObject> ArmIKTarget;
    Ref<PrCharacterIK> CharacterIKController;
    Ref<ui::Joystick> variableJoystickFire;  // the on-screen fire stick
    bool pressed = false;
    Ref<GameObject> Rewarded;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // --- weapons -------------------------------------------------------------------------------
    void InstantiateWeapons();
    void PickupWeapon(int WeaponType);
    void InitializeWeapons();
    void EquipWeapon(bool bArmed);
    void ChangeWeapon();
    void ChangeToWeapon(int weaponInt);
    void WeaponReload();
    void EndReload();
    void QuickReloadActive(bool state);
    void EnableArmIK(bool active);
    void MeleeEvent();
    void EndMelee();
    void lanzaGranadas();
    void ThrowG();
    void EndThrow();
    void LoadGrenades(int quantity);
    void cambiaArma();
    void suelta();
    PrWeapon* activeWeapon() const;

    // --- health --------------------------------------------------------------------------------
    void PlayerTeam(int enTeam);
    void BulletPos(Vec3 BulletPosition);
    void ApplyTempMod(float temperatureMod);
    void ApplyDamage(int Damage);
    void ApplyDamageNoVFX(int Damage);
    void SetNewSpeed(float speedFactor);
    void SetHealth(int HealthInt);
    void ApplyDamagePassive(int damage);
    void applyTemperatureDamage();
    void Die(bool temperatureDeath);
    void DestroyHUD() override;
    void AIUpdatePlayerCount();
    void SetPlayerColors(int mode, int team, PrPlayerSettings* playerSettings) override;
    // This player's shot (bullet, beam, blast or blade) hurt something: marker, tick and shake.
    void HitLanded(int damage);
    // A blast went off `closeness` (0..1, 1 at its heart) from this player: the pad shakes.
    void NearbyExplosion(float closeness);
    void ApplyOneShotHealth();
    void SpawnTeleportFX();

    // --- interactions and HUD ------------------------------------------------------------------
    void presiona();
    void StartUsingGeneric(std::string_view Type);
    void PickupItem();
    void PickupKey(int KeyType);
    void RefreshKeysHUD();
    void ActivateCompass(GameObject* Target);
    void DeactivateCompass();
    void TestAssignTarget();
    void UnparentTransforms(GameObject* Target);
    void RollSound(std::string_view SFX);
    void CreateNoiseTrigger();
    void MakeNoise(float volume);
    void FootStep(std::string_view stepType);
    void InitializeHUD();
    void SetSplitScreen(bool active, int tPlayers) override;
    void EndPickup();
    void StopUse();

    // The player character ("Player") whose body touches `trigger`, when `other` is one of its
    // colliders (a contact may come through its noise sphere rather than its capsule), or null.
    static GameObject* PlayerTouching(const Collider& other, const Collider* trigger);
    // The player character `other` belongs to when its body has left `trigger`, or null.
    static GameObject* PlayerLeaving(const Collider& other, const Collider* trigger);

    // --- the carried-over record ---------------------------------------------------------------
    // Slot `weapon` takes the ammunition the record of player 1 kept for it.
    void LoadBulletsAndClipsState(int weapon);

    // The fire stick's deflection (x, y) in -1..1.
    Vec2 FireStick() const;

    // --- what the controller and the game controller exchange with the inventory -------------
    bool GetAiming() const override { return Aiming; }
    void SetAiming(bool aiming) override { Aiming = aiming; }
    bool GetUsingObject() const override { return UsingObject; }
    float GetActualStamina() const override { return ActualStamina; }
    void SetActualStamina(float stamina) override { ActualStamina = stamina; }
    bool GetAlwaysAim() const override { return alwaysAim; }
    void SetUsingStamina(bool using_) override { UsingStamina = using_; }
    bool GetIsDead() const override { return isDead; }
    void SetIsDead(bool dead) override { isDead = dead; }
    void StopActiveWeaponForEvade() override;
    int GetTeam() const override { return team; }
    void SetTeam(int t) override { team = t; }
    GameObject* GetHUDDamageFullScreen() const override { return HUDDamageFullScreen.get(); }

private:
    struct RumbleKind {
        float low, high, seconds;
    };
    static constexpr RumbleKind kFireRumble{0.1f, 0.35f, 0.06f};
    static constexpr RumbleKind kHurtRumble{0.6f, 0.4f, 0.18f};
    static constexpr RumbleKind kBlastRumble{1.0f, 0.6f, 0.4f};
    // This player's pad shakes, as strongly as the user settings allow.
    void Rumble(const RumbleKind& kind, float scale = 1);
    void PlayClip(const std::string& clip, float volume = 1);
    // The hit marker's fade and place, and the low-health pulse of the bar and the overlay.
    void UpdateHitFeedback(float dt, float now);
    int playerNumber() const;
    void UpdateCompass();
    void ForgetWhatLeftReach();
    bool InReach(const Collider& other) const;
    bool LoadCarriedOver();
    void CreateCarriedOver();
    void PrepareEffects();
    void TakeHit(int damage, bool blood);
    void DamageFlash(float dt);
    void UpdateTemperature(float dt);
    void UpdateStamina(float dt);
    void UpdateWeaponInput(float now);
    void SetLaser(bool on);
    void SetGrenadeText();
    void SetLayer(Name layer, float weight);
    void CancelReload();
    bool RollingOrSprinting() const;
    static void SetImageColor(GameObject* go, const Color& c);
    // The canvas this player's HUD is drawn on, found above its health bar.
    ui::Canvas* HudCanvas() const;
    bool prepared_ = false;
    float usableSeen_ = 0;  // game time of the last trigger stay of the remembered device
    float pickupSeen_ = 0;  // ... and of the remembered pickup
    float hitMarkerLeft_ = 0;   // seconds the marker still shows
    bool lowPulse_ = false;
    Color healthBarColour_{0.85f, 0.15f, 0.15f, 1};
    std::vector<ParticleSystem*> particles_;  // the death effect's, reused
    std::vector<GameObject*> enemiesScratch_;  // the enemies told of a changed player count, reused
    std::array<Name, InputSlot::Count> inputNames_{};
};

}  // namespace rescate
