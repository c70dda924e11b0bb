#pragma once
// Every weapon of the game: the player's guns, enemies' guns and melee weapons, turret guns.
// Owns its record (statistics, ammunition, shop data), fires projectiles from a pool made at
// start, fires hitscan beams, strikes in melee, runs the reload with its quick-reload window,
// aims automatically at nearby enemies and writes its part of the HUD. Its owner (the player's
// inventory, an enemy AI or a turret) decides when to fire and reload.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "cameras/PrTopDownCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "weapons/Hit.h"

namespace rescate {


class PrWeapon : public Behaviour {
    RESCATE_CLASS(PrWeapon, Behaviour)
public:
    // Types 0..3 fire projectiles, Laser fires hitscan beams, Melee only strikes.
    enum WT { Pistol = 0, Rifle = 1, Minigun = 2, RocketLauncher = 3, Melee = 4, Laser = 5 };

    std::string WeaponName = "Rifle";  // also the prefix of the pool objects' names
    int price = 0;                     // shop price; the weapon never reads it
    bool comprada = false;             // bought in the shop
    WT Type = Rifle;
    bool useIK = true;        // the owner's arm follows the weapon's grip
    float MeleeRadius = 1;    // metres
    int meleeDamage = 1;
    std::vector<Ref<GameObject>> meleeFinalTarget;  // targets chosen by the last melee attack
    int BulletsPerShoot = 1;  // projectiles (or beams) per shot
    int BulletDamage = 20;
    float tempModFactor = 0;  // temperature change per hit: <0 freezes, >0 burns
    float BulletSize = 1;     // scale factor of pooled projectiles
    float BulletSpeed = 1;    // metres per frame for self-moving projectiles
    float BulletAccel = 0;    // change of BulletSpeed per second
    int Bullets = 10;         // magazine size, in projectiles
    int ActualBullets = 0;
    int Clips = 3;            // spare magazines at start; -1 unlimited
    int ActualClips = 0;
    float ReloadTime = 1;     // seconds
    bool playReloadAnim = true;
    float ActualReloadTime = 0;  // seconds into the current reload
    float bulletTimeToLive = 3;  // seconds
    bool Reloading = false;
    float FireRate = 0.1f;       // seconds between shots (enforced by the owner)
    float AccDiv = 0;            // spread per axis, percent of the distance to the target
    float radialAngleDirection = 0;  // degrees of the fan over one shot's projectiles
    float shootingNoise = 25;
    bool useQuickReload = true;
    Vec2 HUDquickReloadTimes{0.5f, 0.7f};  // window start and end, fractions of ReloadTime
    bool quickReloadActive = false;
    float shootShakeFactor = 2;
    Ref<GameObject> ShootFXPos;     // muzzle point; its forward is the shot direction
    Ref<GameObject> BulletPrefab;   // projectile template (PrBullet, body, collider)
    Ref<GameObject> ShootFXFLash;   // muzzle-flash template
    Ref<Light> ShootFXLight;        // muzzle light; its PrLightAnimator runs on each shot
    Ref<Renderer> LaserSight;       // aiming laser, switched on and off by enabling it
    Ref<PrTopDownCamera> playerCamera;
    Ref<GameObject> laserBeamPrefab;
    std::vector<Ref<GameObject>> actualBeams;
    float laserWidthFactor = 1;
    float laserLiveTime = 1;  // seconds
    float warmingTime = 0.2f;
    bool generatesBloodDamage = true;
    Ref<GameObject> warmingVFX;
    Ref<GameObject> actualWarmingVFX;
    Ref<GameObject> laserHitVFX;
    std::vector<Ref<GameObject>> actualLaserHits;
    Ref<GameObject> ShootTarget;  // the owner's aim point
    Ref<GameObject> Player;       // the owner
    std::vector<std::string> ShootSFX;  // sound clips
    std::string ReloadSFX;
    std::string ShootEmptySFX;    // a trigger pulled on an empty weapon with no magazine left
    std::string ReloadDoneSFX;    // the magazine seated
    Ref<AudioSource> Audio;       // the audio source of the weapon's parent
    float AutoAimAngle = 7.5f;    // degrees, half-angle of the cone
    float AutoAimDistance = 10;   // metres
    Vec3 EnemyTargetAuto{0};      // zero: none found this shot
    Vec3 FinalTarget{0};
    bool updateHUD = true;
    std::string WeaponPicture;    // sprite path
    Ref<GameObject> HUDWeaponPicture;
    Ref<GameObject> HUDWeaponBullets;
    Ref<GameObject> HUDWeaponBulletsBar;
    Ref<GameObject> HUDWeaponClips;
    Ref<GameObject> HUDquickRelaodMarker;
    Ref<GameObject> HUDquickRelaodZone;
    bool usePooling = true;
    std::vector<Ref<GameObject>> GameBullets;
    Ref<GameObject> BulletsParent;
    int ActualGameBullet = 0;
    Ref<GameObject> Muzzle;
    bool AIWeapon = false;
    bool hiddenWeapon = false;
    Ref<GameObject> AIEnemyTarget;
    bool turretWeapon = false;
    int team = 0;

    // Length of the HUD reload bar in its own units.
    static constexpr float kReloadBarLength = 46;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Fires one shot of BulletsPerShoot projectiles or beams.
    void Shoot();
    void AttackMelee();
    void AIAttackMelee(const Vec3& playerPos, GameObject* targetGO);
    // Starts a reload when a spare magazine is left (or Clips is -1).
    void Reload();
    void CancelReload();
    void PositiveReload();
    void TryQuickReload();
    void AIReload();
    void WeaponEndReload();
    void LoadAmmo(int LoadType);
    void UpdateWeaponGUI();
    void UpdateWeaponGUI(GameObject* weapPic);
    void SetupQuickReload();
    void TurnOffLaser();

    // Shots left in the magazine, as the HUD shows them.
    int ShotsLeft() const { return BulletsPerShoot == 0 ? 0 : ActualBullets / BulletsPerShoot; }
    // Whether the weapon is both a projectile weapon and owned by a player.
    bool isPlayerWeapon() const { return !AIWeapon && !turretWeapon; }
    // The player told of this weapon's hits; none for enemies and turrets.
    GameObject* Shooter() const { return isPlayerWeapon() ? Player.get() : nullptr; }

private:
    Hit MeleeHit(const Vec3& from) const;
    void AutoAim();
    void AimMuzzle(int index, float& fan, float step);
    void FireProjectile();
    void FireBeam();
    void FinishShot();
    void PlayShotSound();
    void PlayMuzzle();
    void StartLight();
    void WriteHUD();
    void SetOwnerReloading(bool on);
    void CreatePools();
    void FindCamera();

    Ref<GameObject> beamsParent_;  // goes with the weapon, as the projectile pool does
    std::vector<GameObject*> scratch_;  // tag searches, reused so a shot does not allocate
};

}  // namespace rescate
