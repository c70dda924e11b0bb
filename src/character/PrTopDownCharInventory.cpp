#include "character/PrTopDownCharInventory.h"

#include <cmath>

#include "cameras/PrTopDownCamera.h"
#include "character/PrCharacterIK.h"
#include "character/PrCharacterRagdoll.h"
#include "character/PrTopDownCharController.h"
#include "records/PrPlayerSettings.h"
#include "records/PrWeaponList.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "weapons/DamageLooks.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kArmed("Armed"), kAimingParam("Aiming"), kRunStop("RunStop"), kReloading("Reloading"), kShoot("Shoot"),
    kAttackMelee("AttackMelee"), kThrowG("ThrowG"), kMeleeType("MeleeType"), kDead("Dead"), kSpeed("Speed"),
    kUse("Use"), kStopUse("StopUse"), kSplat("Splat"), kMaskedColorA("_MaskedColorA");
// Animator layers.
const Name kPistolLyr("PistolLyr"), kPistolActions("PistolActions"), kRifleActions("RifleActions"),
    kPartialActions("PartialActions");

// Weapons and projectiles read a character's team, death and hit effect through this.
const bool kRegistered = [] {
    TargetAccess a;
    a.cls = &PrTopDownCharInventory::StaticClass();
    a.kind = TargetKind::Character;
    a.team = [](const Behaviour& b) { return static_cast<const PrTopDownCharInventory&>(b).team; };
    a.dead = [](const Behaviour& b) { return static_cast<const PrTopDownCharInventory&>(b).isDead; };
    a.damageFX = [](const Behaviour& b) { return static_cast<const PrTopDownCharInventory&>(b).DamageFX.get(); };
    DamageTargets::Register(a);
    return true;
}();
}  // namespace

RESCATE_REFLECT(PrTopDownCharInventory) {
    (void)kRegistered;
    using C = PrTopDownCharInventory;
    r.field("price", &C::price)
        .field("characterName", &C::characterName)
        .field("changeColorsInMultiplayer", &C::changeColorsInMultiplayer)
        .field("Health", &C::vitals, &Vitals::maxHealth)
        .field("ActualHealth", &C::vitals, &Vitals::health)
        .field("oneShotHealth", &C::oneShotHealth)
        .field("Stamina", &C::Stamina)
        .field("StaminaRecoverSpeed", &C::StaminaRecoverSpeed)
        .field("ActualStamina", &C::ActualStamina)
        .field("StaminaRecoverLimit", &C::StaminaRecoverLimit)
        .field("ActualStaminaRecover", &C::ActualStaminaRecover)
        .field("UsingStamina", &C::UsingStamina)
        .field("isDead", &C::isDead)
        .field("DestroyOnDead", &C::DestroyOnDead)
        .field("Damaged", &C::vitals, &Vitals::damaged)
        .field("DamagedTimer", &C::vitals, &Vitals::damagedTimer)
        .field("NoiseTrigger", &C::NoiseTrigger)
        .field("actualNoise", &C::actualNoise)
        .field("noiseDecaySpeed", &C::noiseDecaySpeed)
        .field("enemyTeam", &C::enemyTeam)
        .field("useTemperature", &C::vitals, &Vitals::useTemperature)
        .field("temperature", &C::vitals, &Vitals::temperature)
        .field("temperatureThreshold", &C::vitals, &Vitals::temperatureThreshold)
        .field("temperatureDamage", &C::vitals, &Vitals::temperatureDamage)
        .field("onFireSpeedFactor", &C::vitals, &Vitals::onFireSpeedFactor)
        .field("tempTimer", &C::vitals, &Vitals::tempTimer)
        .field("alwaysAim", &C::alwaysAim)
        .field("playerWeaponLimit", &C::playerWeaponLimit)
        .field("InitialWeapons", &C::InitialWeapons)
        .field("lastWeaponChange", &C::lastWeaponChange)
        .field("Armed", &C::Armed)
        .field("Weapon", &C::Weapon)
        .field("actualWeaponTypes", &C::actualWeaponTypes)
        .field("ActiveWeapon", &C::ActiveWeapon)
        .field("CanShoot", &C::CanShoot)
        .field("WeaponListObject", &C::WeaponListObject)
        .field("WeaponList", &C::WeaponList)
        .field("WeaponR", &C::WeaponR)
        .field("WeaponL", &C::WeaponL)
        .field("aimingIK", &C::aimingIK)
        .field("useArmIK", &C::useArmIK)
        .field("team", &C::team)
        .field("meleeActive", &C::meleeActive)
        .field("meleeRate", &C::meleeRate)
        .field("meleeWeapon", &C::meleeWeapon)
        .field("actualMeleeWeapon", &C::actualMeleeWeapon)
        .field("waitingArmIK", &C::waitingArmIK)
        .field("ThrowGrenadeMaxForce", &C::ThrowGrenadeMaxForce)
        .field("grenadesPrefab", &C::grenadesPrefab)
        .field("maxGrenades", &C::maxGrenades)
        .field("grenadesCount", &C::grenadesCount)
        .field("isThrowing", &C::isThrowing)
        .field("Aiming", &C::Aiming)
        .field("FireRateTimer", &C::FireRateTimer)
        .field("LastFireTimer", &C::LastFireTimer)
        .field("AimTarget", &C::AimTarget)
        .field("DamageFX", &C::DamageFX)
        .field("LastHitPos", &C::LastHitPos)
        .field("MeshRenderers", &C::MeshRenderers)
        .field("BurnAndFrozenVFXParent", &C::BurnAndFrozenVFXParent)
        .field("frozenVFX", &C::frozenVFX)
        .field("actualFrozenVFX", &C::actualFrozenVFX)
        .field("burningVFX", &C::burningVFX)
        .field("actualBurningVFX", &C::actualBurningVFX)
        .field("damageSplatVFX", &C::damageSplatVFX)
        .field("actualSplatVFX", &C::actualSplatVFX)
        .field("deathVFX", &C::deathVFX)
        .field("actualDeathVFX", &C::actualDeathVFX)
        .field("useExplosiveDeath", &C::useExplosiveDeath)
        .field("explosiveDeath", &C::explosiveDeath)
        .field("damageThreshold", &C::damageThreshold)
        .field("explosiveDeathVFX", &C::explosiveDeathVFX)
        .field("actualExplosiveDeathVFX", &C::actualExplosiveDeathVFX)
        .field("useRagdollDeath", &C::useRagdollDeath)
        .field("ragdollForceFactor", &C::ragdollForceFactor)
        .field("FootStepsRate", &C::FootStepsRate)
        .field("GeneralFootStepsVolume", &C::GeneralFootStepsVolume)
        .field("Footsteps", &C::Footsteps)
        .field("LastFootStepTime", &C::LastFootStepTime)
        .field("Audio", &C::Audio)
        .field("UseAngle", &C::UseAngle)
        .field("UsableObject", &C::UsableObject)
        .field("UsingObject", &C::UsingObject)
        .field("PickupObj", &C::PickupObj)
        .field("BlueKeys", &C::BlueKeys)
        .field("RedKeys", &C::RedKeys)
        .field("YellowKeys", &C::YellowKeys)
        .field("FullKeys", &C::FullKeys)
        .field("Compass", &C::Compass)
        .field("CompassDistance", &C::CompassDistance)
        .field("CompassActive", &C::CompassActive)
        .field("CompassTarget", &C::CompassTarget)
        .field("HUDHealthBar", &C::HUDHealthBar)
        .field("HUDStaminaBar", &C::HUDStaminaBar)
        .field("HUDDamageFullScreen", &C::HUDDamageFullScreen)
        .field("HUDDamage", &C::HUDDamage)
        .field("HUDWeaponPicture", &C::HUDWeaponPicture)
        .field("HUDWeaponBullets", &C::HUDWeaponBullets)
        .field("HUDWeaponBulletsBar", &C::HUDWeaponBulletsBar)
        .field("HUDWeaponClips", &C::HUDWeaponClips)
        .field("HUDUseHelper", &C::HUDUseHelper)
        .field("HUDColorBar", &C::HUDColorBar)
        .field("HUDGrenadesIcon", &C::HUDGrenadesIcon)
        .field("HUDGrenadesCount", &C::HUDGrenadesCount)
        .field("quickReloadPanel", &C::quickReloadPanel)
        .field("quickReloadMarker", &C::quickReloadMarker)
        .field("quickReloadZone", &C::quickReloadZone)
        .field("useQuickReload", &C::useQuickReload)
        .field("multiplayerHUDOffset", &C::multiplayerHUDOffset)
        .field("splitScreen", &C::splitScreen)
        .field("totalPlayers", &C::totalPlayers)
        .field("splitOff", &C::splitOff)
        .field("splitMargins", &C::splitMargins)
        .field("splitScaleFactor", &C::splitScaleFactor)
        .field("charController", &C::charController)
        .field("charAnimator", &C::charAnimator)
        .field("Canvases", &C::Canvases)
        .field("ArmIKTarget", &C::ArmIKTarget)
        .field("CharacterIKController", &C::CharacterIKController)
        .field("variableJoystickFire", &C::variableJoystickFire)
        .field("pressed", &C::pressed)
        .field("Rewarded", &C::Rewarded);
    r.message<&C::PlayerTeam>("PlayerTeam")
        .message<&C::BulletPos>("BulletPos")
        .message<&C::ApplyTempMod>("ApplyTempMod")
        .message<&C::ApplyDamage>("ApplyDamage")
        .message<&C::ApplyDamageNoVFX>("ApplyDamageNoVFX")
        .message<&C::SetNewSpeed>("SetNewSpeed")
        .message<&C::SetHealth>("SetHealth")
        .message<&C::MakeNoise>("MakeNoise")
        .message<&C::QuickReloadActive>("QuickReloadActive")
        .message<&C::EndReload>("EndReload")
        .message<&C::StopUse>("StopUse")
        .message<&C::MeleeEvent>("MeleeEvent")
        .message<&C::EndMelee>("EndMelee")
        .message<&C::ThrowG>("ThrowG")
        .message<&C::EndThrow>("EndThrow")
        .message<&C::lanzaGranadas>("lanzaGranadas")
        .message<&C::cambiaArma>("cambiaArma")
        .message<&C::suelta>("suelta")
        .message<&C::LoadGrenades>("LoadGrenades")
        .message<&C::PickupWeapon>("PickupWeapon")
        .message<&C::PickupKey>("PickupKey")
        .message<&C::FootStep>("FootStep")
        .message<&C::EndPickup>("EndPickup")
        .message<&C::SpawnTeleportFX>("SpawnTeleportFX")
        .message<&C::ApplyOneShotHealth>("ApplyOneShotHealth");
}

// ---------------------------------------------------------------------------------------------
// Creation

int PrTopDownCharInventory::playerNumber() const {
    PrTopDownCharController* c = charController.get();
    return c ? c->playerNmb : 1;
}

void PrTopDownCharInventory::Start() {
    Weapon.assign(static_cast<size_t>(std::max(playerWeaponLimit, 0)), Ref<GameObject>());
    actualWeaponTypes.assign(static_cast<size_t>(std::max(playerWeaponLimit, 0)), 0);
    WeaponList.clear();
    if (PrWeaponList* list = WeaponListObject.get()) WeaponList = list->weapons;
    vitals.health = vitals.maxHealth;
    ActualStamina = Stamina;
    ActualStaminaRecover = StaminaRecoverLimit;

    Audio = GetComponent<AudioSource>();
    charAnimator = GetComponent<Animator>();
    DeactivateCompass();
    charController = GetComponent<PrTopDownCharController>();
    if (PrTopDownCharController* c = charController.get()) AimTarget = c->AimFinalPos;
    // The player's input names, interned once: the frame update reads them every frame.
    const std::vector<std::string> defaults = PrPlayerSettings::DefaultCtrlMap();
    for (size_t i = 0; i < inputNames_.size(); ++i) {
        const PrTopDownCharController* c = charController.get();
        inputNames_[i] = Name(c && i < c->playerCtrlMap.size() ? c->playerCtrlMap[i] : defaults[i]);
    }
    if (GameObject* bar = HUDHealthBar.get()) bar->transform().SetLocalScale(Vec3(1));
    CreateNoiseTrigger();

    if (!InitialWeapons.empty()) InstantiateWeapons();
    Armed = true;

    if (meleeActive && meleeWeapon && WeaponR) {
        Transform& hand = WeaponR->transform();
        GameObject* m = world().Instantiate(*meleeWeapon, hand.position(), hand.rotation(), &hand);
        actualMeleeWeapon = m;
        if (PrWeapon* w = m->GetComponent<PrWeapon>()) {
            w->hiddenWeapon = true;
            w->Audio = WeaponR->GetComponent<AudioSource>();
            w->ShootTarget = AimTarget;
            w->Player = &gameObject();
            meleeRate = w->FireRate;
        }
    }

    Canvases.clear();
    std::vector<GameObject*> canvases;
    world().FindGameObjectsWithTag(tags::Canvas, canvases);
    for (GameObject* c : canvases) {
        c->transform().SetParent(nullptr, true);
        Canvases.push_back(c);
    }

    if (alwaysAim) {
        Aiming = true;
        if (Animator* a = charAnimator.get()) a->SetBool(kAimingParam, true);
    }

    InitializeHUD();
    // The ragdoll holder, where the game has one.
    if (const ClassInfo* ragdoll = ClassInfo::Find("PrCharacterRagdoll"); ragdoll && !gameObject().GetComponent(*ragdoll))
        gameObject().AddComponent(*ragdoll);
    PrepareEffects();

    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    AIUpdatePlayerCount();
    SetGrenadeText();
    if (oneShotHealth) ApplyOneShotHealth();
    prepared_ = true;
}

void PrTopDownCharInventory::InstantiateWeapons() {
    for (size_t i = 0; i < InitialWeapons.size(); ++i) {
        PrWeapon* start = InitialWeapons[i].get();
        if (!start) continue;
        const std::string& name = start->gameObject().name();
        int k = -1;
        for (size_t t = 0; t < WeaponList.size(); ++t)
            if (WeaponList[t] && WeaponList[t]->name() == name) {
                k = static_cast<int>(t);
                break;
            }
        if (k < 0) continue;  // a starting weapon that is not in the list adds nothing
        if (i < actualWeaponTypes.size()) actualWeaponTypes[i] = k;
        PickupWeapon(k);
    }
}

void PrTopDownCharInventory::PickupWeapon(int WeaponType) {
    if (WeaponType < 0 || static_cast<size_t>(WeaponType) >= WeaponList.size() || !WeaponList[static_cast<size_t>(WeaponType)] ||
        !WeaponR || Weapon.empty())
        return;
    Transform& hand = WeaponR->transform();
    GameObject* copy = world().Instantiate(*WeaponList[static_cast<size_t>(WeaponType)], hand.position(), hand.rotation(), &hand);
    copy->transform().SetLocalRotation(math::Euler(90, 0, 0));
    if (PrWeapon* w = copy->GetComponent<PrWeapon>()) copy->SetName("Player_" + w->WeaponName);

    int empty = -1;
    for (size_t i = 0; i < Weapon.size(); ++i)
        if (!Weapon[i]) {
            empty = static_cast<int>(i);
            break;
        }
    if (empty >= 0) {
        Weapon[static_cast<size_t>(empty)] = copy;
        actualWeaponTypes[static_cast<size_t>(empty)] = WeaponType;
        if (empty != ActiveWeapon) ChangeToWeapon(empty);
    } else {
        size_t a = static_cast<size_t>(ActiveWeapon);
        if (GameObject* old = Weapon[a].get()) world().DestroyImmediate(old);
        Weapon[a] = copy;
        actualWeaponTypes[a] = WeaponType;
    }
    InitializeWeapons();
}

void PrTopDownCharInventory::InitializeWeapons() {
    if (ActiveWeapon < 0 || static_cast<size_t>(ActiveWeapon) >= Weapon.size()) return;
    GameObject* go = Weapon[static_cast<size_t>(ActiveWeapon)].get();
    if (!go) return;
    go->SetActive(true);
    PrWeapon* w = go->GetComponent<PrWeapon>();
    if (!w) return;
    if (GameObject* pic = HUDWeaponPicture.get())
        if (auto* img = pic->GetComponent<ui::Image>()) img->sprite = w->WeaponPicture;
    w->ShootTarget = AimTarget;
    w->Player = &gameObject();
    FireRateTimer = w->FireRate;
    w->HUDWeaponBullets = HUDWeaponBullets;
    w->HUDWeaponBulletsBar = HUDWeaponBulletsBar;
    w->HUDWeaponClips = HUDWeaponClips;
    w->HUDquickRelaodMarker = quickReloadMarker;
    w->HUDquickRelaodZone = quickReloadZone;
    useQuickReload = w->useQuickReload;
    w->SetupQuickReload();

    if (useArmIK) {
        Transform* ik = go->transform().Find("ArmIK");
        if (!ik) {
            // The grip may sit deeper in the weapon's model.
            std::vector<Transform*> stack{&go->transform()};
            while (!stack.empty() && !ik) {
                Transform* t = stack.back();
                stack.pop_back();
                for (Transform* c : t->children()) {
                    if (c->gameObject().name() == "ArmIK") {
                        ik = c;
                        break;
                    }
                    stack.push_back(c);
                }
            }
        }
        if (ik) {
            ArmIKTarget = &ik->gameObject();
            PrCharacterIK* cik = GetComponent<PrCharacterIK>();
            if (!cik) cik = gameObject().AddComponent<PrCharacterIK>();
            CharacterIKController = cik;
            cik->leftHandTarget = ArmIKTarget;
            cik->ikActive = true;
        } else if (PrCharacterIK* cik = CharacterIKController.get()) {
            cik->ikActive = false;
        }
    }
    w->Audio = WeaponR ? WeaponR->GetComponent<AudioSource>() : nullptr;

    switch (w->Type) {
        case PrWeapon::WT::Pistol:
            SetLayer(kPistolLyr, 1);
            SetLayer(kPistolActions, 1);
            if (Animator* a = charAnimator.get()) a->SetBool(kArmed, true);
            break;
        case PrWeapon::WT::Rifle:
        case PrWeapon::WT::Laser:
            SetLayer(kPistolLyr, 0);
            SetLayer(kPistolActions, 0);
            if (Animator* a = charAnimator.get()) a->SetBool(kArmed, true);
            break;
        case PrWeapon::WT::Melee:
            SetLayer(kPistolLyr, 0);
            SetLayer(kPistolActions, 0);
            if (Animator* a = charAnimator.get()) a->SetBool(kArmed, false);
            break;
        default: break;
    }
    w->UpdateWeaponGUI(HUDWeaponPicture.get());
}

void PrTopDownCharInventory::ChangeToWeapon(int weaponInt) {
    lastWeaponChange = world().time().time;
    if (weaponInt < 0 || static_cast<size_t>(weaponInt) >= Weapon.size() || !Weapon[static_cast<size_t>(weaponInt)]) return;
    for (auto& slot : Weapon) {
        GameObject* go = slot.get();
        if (!go) continue;
        if (PrWeapon* w = go->GetComponent<PrWeapon>()) w->TurnOffLaser();
        go->SetActive(false);
    }
    ActiveWeapon = weaponInt;
    Weapon[static_cast<size_t>(weaponInt)]->SetActive(true);
    InitializeWeapons();
    if (PrWeapon* w = activeWeapon()) w->UpdateWeaponGUI(HUDWeaponPicture.get());
}

void PrTopDownCharInventory::ChangeWeapon() {
    lastWeaponChange = world().time().time;
    int n = static_cast<int>(Weapon.size());
    for (int step = 1; step <= n; ++step) {
        int i = (ActiveWeapon + step) % n;
        if (i != ActiveWeapon && Weapon[static_cast<size_t>(i)]) {
            ChangeToWeapon(i);
            return;
        }
    }
    InitializeWeapons();  // no other weapon: the active one is wired again
}

void PrTopDownCharInventory::EquipWeapon(bool bArmed) {
    if (Animator* a = charAnimator.get()) a->SetBool(kArmed, bArmed);
    PrWeapon* w = activeWeapon();
    if (GameObject* go = ActiveWeapon >= 0 && static_cast<size_t>(ActiveWeapon) < Weapon.size()
                             ? Weapon[static_cast<size_t>(ActiveWeapon)].get()
                             : nullptr) {
        go->SetActive(bArmed);
        if (w) w->UpdateWeaponGUI(HUDWeaponPicture.get());
    }
    PrCharacterIK* cik = GetComponent<PrCharacterIK>();
    if (bArmed) {
        if (w && w->Type == PrWeapon::WT::Pistol) {
            SetLayer(kPistolLyr, 1);
            SetLayer(kPistolActions, 1);
            SetLayer(kRifleActions, 0);
        } else if (w && w->Type == PrWeapon::WT::Rifle) {
            SetLayer(kPistolLyr, 0);
            SetLayer(kPistolActions, 0);
            SetLayer(kRifleActions, 1);
        }
        SetLayer(kPartialActions, 1);
        if (cik) cik->SetEnabled(true);
    } else {
        SetLayer(kPistolLyr, 0);
        SetLayer(kPistolActions, 0);
        SetLayer(kRifleActions, 0);
        SetLayer(kPartialActions, 0);
        if (cik) cik->SetEnabled(false);
    }
    EnableArmIK(bArmed);
}

void PrTopDownCharInventory::EnableArmIK(bool active) {
    PrCharacterIK* cik = CharacterIKController.get();
    if (!cik || !useArmIK) return;
    PrWeapon* w = activeWeapon();
    cik->ikActive = w && w->useIK ? active : false;
}

PrWeapon* PrTopDownCharInventory::activeWeapon() const {
    if (ActiveWeapon < 0 || static_cast<size_t>(ActiveWeapon) >= Weapon.size()) return nullptr;
    GameObject* go = Weapon[static_cast<size_t>(ActiveWeapon)].get();
    return go ? go->GetComponent<PrWeapon>() : nullptr;
}

void PrTopDownCharInventory::SetLayer(Name layer, float weight) {
    if (Animator* a = charAnimator.get()) {
        int i = a->GetLayerIndex(layer);
        if (i >= 0) a->SetLayerWeight(i, weight);
    }
}

void PrTopDownCharInventory::SetLaser(bool on) {
    if (PrWeapon* w = activeWeapon()) {
        if (!on)
            w->TurnOffLaser();
        else if (Behaviour* laser = w->LaserSight.get())
            laser->SetEnabled(true);
    }
}

void PrTopDownCharInventory::StopActiveWeaponForEvade() {
    SetLaser(false);
    CancelReload();
}

void PrTopDownCharInventory::CancelReload() {
    if (PrWeapon* w = activeWeapon()) w->CancelReload();
}

bool PrTopDownCharInventory::RollingOrSprinting() const {
    PrTopDownCharController* c = charController.get();
    return c && (c->Rolling || c->Sprinting);
}

// ---------------------------------------------------------------------------------------------
// Reload, melee, grenades

void PrTopDownCharInventory::WeaponReload() {
    PrWeapon* w = activeWeapon();
    if (!w || w->ActualBullets >= w->Bullets || w->Reloading || w->ActualClips < 1) return;
    w->TurnOffLaser();
    w->Reload();
    CanShoot = false;
    EnableArmIK(false);
    if (w->useQuickReload) QuickReloadActive(true);
}

void PrTopDownCharInventory::EndReload() {
    CanShoot = true;
    if (Animator* a = charAnimator.get()) a->SetBool(kReloading, false);
    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    EnableArmIK(true);
}

void PrTopDownCharInventory::QuickReloadActive(bool state) {
    if (GameObject* p = quickReloadPanel.get()) p->SetActive(state);
}

void PrTopDownCharInventory::MeleeEvent() {
    PrWeapon* w = activeWeapon();
    if (w && w->Type == PrWeapon::WT::Melee) {
        w->AttackMelee();
    } else if (meleeActive && meleeWeapon) {
        if (GameObject* m = actualMeleeWeapon.get())
            if (PrWeapon* mw = m->GetComponent<PrWeapon>()) mw->AttackMelee();
    }
}

void PrTopDownCharInventory::EndMelee() {
    if (PrTopDownCharController* c = charController.get()) {
        c->useRootMotion = false;
        c->Rolling = false;
        c->Jumping = false;
        c->b_CanRotate = true;
    }
    if (waitingArmIK) EnableArmIK(true);
    if (ActiveWeapon >= 0 && static_cast<size_t>(ActiveWeapon) < Weapon.size())
        if (GameObject* go = Weapon[static_cast<size_t>(ActiveWeapon)].get()) {
            if (WeaponR) go->transform().SetRotation(WeaponR->transform().rotation());
            go->transform().SetLocalRotation(math::Euler(90, 0, 0));
        }
}

void PrTopDownCharInventory::lanzaGranadas() {
    if (grenadesCount < 1 || isThrowing || RollingOrSprinting() || !Armed) return;
    CancelReload();
    isThrowing = true;
    if (Animator* a = charAnimator.get()) a->SetTrigger(kThrowG);
    SetLaser(false);
    EnableArmIK(false);
}

void PrTopDownCharInventory::ThrowG() {
    if (!grenadesPrefab || !WeaponL) return;
    Vec3 fwd = transform().forward();
    GameObject* g = world().Instantiate(*grenadesPrefab, WeaponL->transform().position(), math::LookRotation(fwd));
    float speed = 0;
    if (PrBullet* b = g->GetComponent<PrBullet>()) {
        b->team = team;
        speed = b->BulletSpeed;
    }
    Vec3 force = fwd * speed * 25.0f + math::Up * 2000.0f;
    float dist = AimTarget ? math::Distance(transform().position(), AimTarget->transform().position()) : 20.0f;
    force *= dist / 20.0f;
    float lim = 17.0f * ThrowGrenadeMaxForce;
    force = Vec3(math::Clamp(force.x, -lim, lim), math::Clamp(force.y, -lim, lim), math::Clamp(force.z, -lim, lim));
    if (Rigidbody* body = g->GetComponent<Rigidbody>()) {
        body->AddForce(force, ForceMode::Force);
        body->AddRelativeTorque(g->transform().forward() * 50.0f, ForceMode::Impulse);
    }
    grenadesCount -= 1;
    SetGrenadeText();
}

void PrTopDownCharInventory::EndThrow() {
    isThrowing = false;
    EnableArmIK(true);
}

void PrTopDownCharInventory::LoadGrenades(int quantity) {
    grenadesCount = std::min(grenadesCount + quantity, maxGrenades);
    SetGrenadeText();
}

void PrTopDownCharInventory::SetGrenadeText() {
    if (GameObject* go = HUDGrenadesCount.get())
        if (auto* t = go->GetComponent<ui::Text>()) t->text = std::to_string(grenadesCount);
}

void PrTopDownCharInventory::cambiaArma() {
    if (isThrowing || world().time().time < lastWeaponChange + 0.25f || !Armed) return;
    CancelReload();
    ChangeWeapon();
}

void PrTopDownCharInventory::suelta() { pressed = false; }


// ---------------------------------------------------------------------------------------------
// The frame

Vec2 PrTopDownCharInventory::FireStick() const {
    ui::Joystick* j = variableJoystickFire.get();
    return j ? j->Direction() : Vec2(0, 0);
}

void PrTopDownCharInventory::Update() {
    float dt = world().time().deltaTime;
    float now = world().time().time;
    DamageFlash(dt);
    if (isDead) return;
    UpdateTemperature(dt);

    PrTopDownCharController* c = charController.get();
    Input& in = Input::Of(world());
    auto name = [&](size_t i) { return inputNames_[i]; };
    bool rolling = c && c->Rolling;
    bool sprinting = c && c->Sprinting;
    Vec2 stick = FireStick();

    // Holster
    if (in.GetButtonUp(name(6)) && !Aiming && !sprinting && !rolling && !isThrowing) {
        CancelReload();
        Armed = !Armed;
        EquipWeapon(Armed);
    }

    // Fire
    bool fullPush = stick.x > 0.5f || stick.x < -0.5f || stick.y > 0.5f || stick.y < -0.5f;
    if (fullPush && !rolling && !sprinting && !isThrowing && CanShoot && now >= LastFireTimer + FireRateTimer) {
        if (PrWeapon* w = activeWeapon()) {
            const std::string& text = w->gameObject().name();
            Log::Info("Weapon[ActiveWeapon] ", text);
            if (w->Type == PrWeapon::WT::Melee) {
                Log::Info("Weapon[ActiveWeapon] 2", text);
                if (c) c->Rolling = true;
                LastFireTimer = now;
                if (Animator* a = charAnimator.get()) {
                    a->SetTrigger(kAttackMelee);
                    a->SetInteger(kMeleeType, world().random().Range(0, 2));
                }
                if (c) {
                    c->useRootMotion = true;
                    c->b_CanRotate = false;
                }
            } else if (Aiming || (c && c->WASDOldStyleAim)) {
                LastFireTimer = now;
                w->Shoot();
                if (!w->Reloading) {
                    if (w->ActualBullets >= 1) {
                        if (Animator* a = charAnimator.get()) a->SetTrigger(kShoot);
                    } else {
                        WeaponReload();
                    }
                }
            }
        }
    }

    // Reload
    if (in.GetButtonDown(name(5))) {
        if (!rolling && !sprinting && !isThrowing) WeaponReload();
        if (PrWeapon* w = activeWeapon(); w && w->Reloading && w->quickReloadActive) {
            w->PositiveReload();
            w->quickReloadActive = false;
        }
    }

    // Aim
    bool lightPush = std::fabs(stick.x) > 0.2f || std::fabs(stick.y) > 0.2f;
    if (lightPush) {
        if (!rolling && !sprinting && !UsingObject && Armed && !isThrowing && !alwaysAim) {
            Aiming = true;
            SetLaser(!(activeWeapon() && activeWeapon()->Reloading));
            if (Animator* a = charAnimator.get()) {
                a->SetBool(kRunStop, false);
                a->SetBool(kAimingParam, true);
            }
        }
    } else if (!alwaysAim) {
        Aiming = false;
        if (Animator* a = charAnimator.get()) a->SetBool(kAimingParam, false);
        SetLaser(false);
    }

    // Weapon change
    bool changeAsked = in.GetButtonDown(name(13)) || in.GetAxis(name(9)) >= 0.5f || in.GetAxis(name(16)) != 0.0f;
    if (changeAsked && !isThrowing && now >= lastWeaponChange + 0.25f && Armed) {
        CancelReload();
        ChangeWeapon();
    }

    if (alwaysAim) Aiming = UsingObject ? false : !sprinting;

    if (GameObject* helper = HUDUseHelper.get(); helper && UsableObject) helper->transform().SetRotation(math::Identity);

    UpdateStamina(dt);

    if (GameObject* bar = HUDStaminaBar.get())
        bar->transform().SetLocalScale(Vec3(Stamina != 0 ? ActualStamina / Stamina : 0, 1, 1));
    if (GameObject* device = UsableObject.get(); device && UsingObject) {
        Vec3 d = device->transform().position() - transform().position();
        Quat look = math::LookRotation(d);
        Quat q = math::Slerp(transform().rotation(), look, dt * 5.0f);
        Vec3 e = math::EulerAngles(q);
        transform().SetRotation(math::Euler(0, e.y, 0));
    }
    if (actualNoise > 0) {
        actualNoise -= dt * noiseDecaySpeed;
        if (SphereCollider* s = NoiseTrigger.get()) s->SetRadius(actualNoise);
    }
}

void PrTopDownCharInventory::LateUpdate() {
    if (isDead) return;
    PrTopDownCharController* c = charController.get();
    // Hand aiming
    if (aimingIK && (Aiming || (c && c->WASDOldStyleAim)) && AimTarget && WeaponR) {
        PrWeapon* w = activeWeapon();
        bool busy = (w && w->Reloading) || isThrowing || (c && (c->Rolling || c->Jumping || c->Sprinting));
        if (!busy)
            if (Transform* hand = WeaponR->transform().parent()) hand->LookAt(AimTarget->transform().position(), math::Up);
    }
    // Compass
    if (CompassActive) {
        GameObject* target = CompassTarget.get();
        if (!target) {
            DeactivateCompass();
        } else {
            if (GameObject* compass = Compass.get()) compass->transform().LookAt(target->transform().position());
            float d = math::Distance(transform().position(), target->transform().position());
            if (TextMesh* t = CompassDistance.get()) t->text = std::to_string(static_cast<int>(std::lround(d))) + " Mts";
            if (d <= 2.0f) {
                CompassTarget = nullptr;
                DeactivateCompass();
            }
        }
    }
}

void PrTopDownCharInventory::UpdateStamina(float dt) {
    if (ActualStaminaRecover < StaminaRecoverLimit) {
        ActualStaminaRecover += dt;
        return;
    }
    if (UsingStamina) {
        if (ActualStamina > 0.05f) {
            ActualStamina -= dt;
        } else if (ActualStamina > 0) {
            ActualStamina = 0;
            ActualStaminaRecover = 0;
        }
    } else if (ActualStamina < Stamina) {
        ActualStamina += dt * StaminaRecoverSpeed;
    }
}

// ---------------------------------------------------------------------------------------------
// Health, damage, temperature, death

void PrTopDownCharInventory::PlayerTeam(int enTeam) {
    enemyTeam = enTeam;
    if (enTeam == team) enemyTeam = ~enTeam;  // friendly fire credits no team
}

void PrTopDownCharInventory::BulletPos(Vec3 p) { LastHitPos = Vec3(p.x, 0, p.z); }

void PrTopDownCharInventory::ApplyTempMod(float mod) { vitals.ChangeTemperature(mod); }

void PrTopDownCharInventory::SetNewSpeed(float speedFactor) {
    if (PrTopDownCharController* c = charController.get()) c->m_MoveSpeedSpecialModifier = speedFactor;
}

void PrTopDownCharInventory::SetHealth(int HealthInt) {
    vitals.health = HealthInt;
    if (GameObject* bar = HUDHealthBar.get()) {
        const int start = vitals.maxHealth;
        float x = HealthInt >= 2 && start != 0 ? math::Clamp(static_cast<float>(vitals.health) / start, 0.1f, 1.0f) : 0.0f;
        bar->transform().SetLocalScale(Vec3(x, 1, 1));
    }
}

void PrTopDownCharInventory::ApplyDamage(int Damage) { TakeHit(Damage, true); }
void PrTopDownCharInventory::ApplyDamageNoVFX(int Damage) { TakeHit(Damage, false); }

void PrTopDownCharInventory::TakeHit(int damage, bool blood) {
    if (vitals.health < 1) return;
    SetHealth(vitals.health - damage);
    vitals.StartFlash();
    if (blood)
        if (GameObject* splat = actualSplatVFX.get()) {
            splat->transform().LookAt(LastHitPos);
            splat->SendMessage(kSplat);
        }
    if (vitals.Alive()) return;
    if (GameObject* splat = actualSplatVFX.get()) splat->transform().SetParent(nullptr, true);
    if (damage >= damageThreshold) explosiveDeath = true;
    Die(!blood);
}

void PrTopDownCharInventory::ApplyDamagePassive(int damage) {
    if (isDead) return;
    SetHealth(vitals.health - damage);
    if (vitals.Alive()) return;
    if (GameObject* splat = actualSplatVFX.get()) splat->transform().SetParent(nullptr, true);
    Die(true);
}

void PrTopDownCharInventory::applyTemperatureDamage() {
    if (vitals.temperature != 1.0f) ApplyDamagePassive(vitals.temperatureDamage);
}

void PrTopDownCharInventory::SpawnTeleportFX() { vitals.StartFlash(); }

void PrTopDownCharInventory::DamageFlash(float dt) {
    if (!vitals.damaged || MeshRenderers.empty()) return;
    vitals.FadeFlash(dt, kFlashFade);
    DamageLooks::ShowFlash(MeshRenderers, vitals.damagedTimer);
    SetImageColor(HUDDamageFullScreen.get(), Color(1, 1, 1, vitals.damagedTimer * 0.5f));
}

void PrTopDownCharInventory::UpdateTemperature(float dt) {
    if (!vitals.useTemperature) return;
    if (vitals.TickTemperature(dt)) {
        applyTemperatureDamage();
        if (isDead) return;
    }
    DamageLooks::ShowTemperature(MeshRenderers, vitals, actualFrozenVFX.get(), actualBurningVFX.get());
}

void PrTopDownCharInventory::SetImageColor(GameObject* go, const Color& c) {
    if (go)
        if (auto* img = go->GetComponent<ui::Image>()) img->color = c;
}

void PrTopDownCharInventory::PrepareEffects() {
    World& w = world();
    Transform& t = transform();
    if (useExplosiveDeath && explosiveDeathVFX)
        actualExplosiveDeathVFX =
            DamageLooks::Spawn(w, explosiveDeathVFX, t.position(), t.rotation(), &DamageLooks::BloodParent(w).transform(), true);
    if (deathVFX)
        actualDeathVFX = DamageLooks::Spawn(w, deathVFX, t.position(), t.rotation(), &DamageLooks::BloodParent(w).transform(), true);
    if (damageSplatVFX) actualSplatVFX = DamageLooks::Spawn(w, damageSplatVFX, t.position(), t.rotation(), &t, false);
    // Made on the body, then moved under the holder of burn and frost effects where there is one.
    auto temperatureFx = [&](const Ref<GameObject>& tmpl, Ref<GameObject>& out) {
        GameObject* fx = DamageLooks::Spawn(w, tmpl, t.position(), t.rotation(), &t, false);
        if (!fx) return;
        if (GameObject* p = BurnAndFrozenVFXParent.get()) fx->transform().SetParent(&p->transform(), true);
        fx->SetActive(false);
        out = fx;
    };
    temperatureFx(frozenVFX, actualFrozenVFX);
    temperatureFx(burningVFX, actualBurningVFX);
}

void PrTopDownCharInventory::ApplyOneShotHealth() {
    vitals.health = 1;
    if (GameObject* bar = HUDHealthBar.get())
        if (Transform* p = bar->transform().parent()) p->gameObject().SetActive(false);
}

void PrTopDownCharInventory::Die(bool temperatureDeath) {
    PrTopDownCharController* c = charController.get();
    DeactivateCompass();
    EnableArmIK(false);
    isDead = true;
    if (Animator* a = charAnimator.get()) a->SetBool(kDead, true);
    if (c) c->m_isDead = true;
    SetLaser(false);
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetKinematic(true);
    CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
    if (capsule) capsule->SetEnabled(false);
    gameObject().SetTag(tags::Untagged());
    if (c && c->playerSelection) c->playerSelection->SetEnabled(false);
    DestroyHUD();

    if (useRagdollDeath && !temperatureDeath) {
        Vec3 pos = LastHitPos + Vec3(0, 1.5f, 0);
        Vec3 force = math::Normalized(transform().position() - LastHitPos) * ragdollForceFactor *
                     world().random().Range(0.8f, 1.2f);
        if (auto* ragdoll = GetComponent<PrCharacterRagdoll>()) ragdoll->SetForceToRagdoll(pos, force, BurnAndFrozenVFXParent.get());
    }

    gameObject().SendMessageUpwards(msg::PlayerDied, playerNumber());
    gameObject().SendMessageUpwards(msg::NewFrag, enemyTeam);
    AIUpdatePlayerCount();

    if (explosiveDeath && actualExplosiveDeathVFX) {
        GameObject* e = actualExplosiveDeathVFX.get();
        e->transform().SetPositionAndRotation(transform().position(), transform().rotation());
        e->SetActive(true);
        e->SendMessage(msg::SetExplosiveForce, LastHitPos + Vec3(0, 1.5f, 0));
        world().Destroy(&gameObject());
    } else if (deathVFX && actualDeathVFX && !temperatureDeath) {
        GameObject* d = actualDeathVFX.get();
        Vec3 p = transform().position();
        d->transform().SetPosition(Vec3(p.x, 0, p.z));
        d->transform().LookAt(LastHitPos);
        d->transform().SetPosition(Vec3(p.x, 0.05f, p.z));
        d->SetActive(true);
        std::vector<ParticleSystem*> systems;
        d->GetComponentsInChildren<ParticleSystem>(systems);
        for (ParticleSystem* ps : systems) ps->Play(false);
    }
    AIUpdatePlayerCount();
    if (c) world().Destroy(c);
    if (capsule) world().Destroy(capsule);
}

void PrTopDownCharInventory::DestroyHUD() {
    if (PrWeapon* w = activeWeapon()) w->updateHUD = false;
    if (GameObject* d = HUDDamageFullScreen.get())
        if (Transform* p = d->transform().parent()) world().Destroy(&p->gameObject());
    if (GameObject* pic = HUDWeaponPicture.get())
        if (Transform* p = pic->transform().parent())
            if (Transform* gp = p->parent()) world().Destroy(&gp->gameObject());
}

void PrTopDownCharInventory::AIUpdatePlayerCount() {
    std::vector<GameObject*> enemies;
    world().FindGameObjectsWithTag(tags::Enemy, enemies);
    for (GameObject* e : enemies) e->SendMessage(msg::FindPlayers);
}

void PrTopDownCharInventory::SetPlayerColors(int mode, int teamIndex, PrPlayerSettings* settings) {
    if (!changeColorsInMultiplayer || !settings) return;
    const PrPlayerSettings& s = *settings;
    auto entry = [&](const std::vector<Color>& v, Color& out) {
        if (teamIndex < 0 || static_cast<size_t>(teamIndex) >= v.size()) return false;
        out = v[static_cast<size_t>(teamIndex)];
        return true;
    };
    Color colour;
    bool apply = false;
    switch (mode) {
        case 0: apply = s.useSinglePlayerColor; colour = s.singlePlayerColor; break;
        case 1: apply = entry(s.playerColor, colour); break;
        case 2: apply = s.useCoopPlayerColor && entry(s.coopPlayerColor, colour); break;
        case 3: apply = entry(s.teamColor, colour); break;
        default: break;
    }
    if (!apply) return;
    for (auto& r : MeshRenderers)
        if (Renderer* mr = r.get()) {
            mr->material().SetColor(kMaskedColorA, colour);
            if (mode == 3) Log::Info(std::to_string(teamIndex));
        }
}

// ---------------------------------------------------------------------------------------------
// Interactions and HUD

void PrTopDownCharInventory::PickupKey(int KeyType) {
    switch (KeyType) {
        case 0: ++BlueKeys; break;
        case 1: ++YellowKeys; break;
        case 2: ++RedKeys; break;
        case 3: ++FullKeys; break;
        default: break;
    }
}

void PrTopDownCharInventory::ActivateCompass(GameObject* Target) {
    if (!Target) return;
    Log::Info("Compass activated " + Target->name());
    if (GameObject* c = Compass.get()) c->SetActive(true);
    CompassActive = true;
    CompassTarget = Target;
}

void PrTopDownCharInventory::DeactivateCompass() {
    CompassActive = false;
    if (GameObject* c = Compass.get()) c->SetActive(false);
}

void PrTopDownCharInventory::CreateNoiseTrigger() {
    GameObject* n = world().CreateObject(names::PlayerNoiseTrigger, &gameObject());
    n->SetTag(tags::Noise);
    n->transform().SetPosition(transform().position() + Vec3(0, 1, 0));
    auto* sphere = n->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(0);
    NoiseTrigger = sphere;
}

void PrTopDownCharInventory::MakeNoise(float volume) { actualNoise = volume; }

void PrTopDownCharInventory::FootStep(std::string_view stepType) {
    if (stepType != "Rifle" && !stepType.empty()) return;
    float now = world().time().time;
    if (Footsteps.empty() || now < LastFootStepTime + FootStepsRate) return;
    const std::string& clip = Footsteps.size() >= 2
                                  ? Footsteps[static_cast<size_t>(world().random().Range(0, static_cast<int>(Footsteps.size())))]
                                  : Footsteps[0];
    float speed = charAnimator ? charAnimator->GetFloat(kSpeed) : 0.0f;
    float volume = speed * GeneralFootStepsVolume;
    if (Aiming) volume *= 0.5f;
    if (AudioSource* a = Audio.get()) a->PlayOneShot(clip, volume);
    actualNoise = volume * 10.0f;
    LastFootStepTime = now;
}

void PrTopDownCharInventory::SetSplitScreen(bool active, int tPlayers) {
    splitScreen = active;
    totalPlayers = tPlayers;
}

void PrTopDownCharInventory::InitializeHUD() {
    GameObject* damage = HUDDamageFullScreen.get();
    SetImageColor(damage, Color(1, 1, 1, 0));
    GameObject* panel = nullptr;
    if (GameObject* bar = HUDWeaponBulletsBar.get())
        if (Transform* p = bar->transform().parent()) panel = &p->gameObject();
    int player = playerNumber();
    if (splitScreen) {
        if (panel) panel->transform().SetLocalScale(panel->transform().localScale() * splitScaleFactor);
        if (totalPlayers >= 2 && totalPlayers <= 4 && panel) {
            if (damage) {
                Vec3 s = damage->transform().localScale() * 1.01f;
                s.x *= 0.5f;
                if (totalPlayers >= 3) s.y *= 0.5f;
                damage->transform().SetLocalScale(s);
            }
            Vec3 lp = panel->transform().localPosition();
            Vec2 base = Vec2(lp.x, lp.y) - splitMargins;
            float sx = splitOff.x, sy = splitOff.y;
            Vec2 at = base, off{0, 0};
            switch (totalPlayers * 10 + player) {
                case 21: off = {-0.5f * sx, 0}; break;
                case 22: at = base + Vec2(sx, 0); off = {0.5f * sx, 0}; break;
                case 31: at = base + Vec2(0.5f * sx, sy); off = {0, 0.5f * sy}; break;
                case 32: off = {-0.5f * sx, -0.5f * sy}; break;
                case 33: at = base + Vec2(sx, 0); off = {0.5f * sx, -0.5f * sy}; break;
                case 41: at = base + Vec2(0, sy); off = {-0.5f * sx, 0.5f * sy}; break;
                case 42: at = base + Vec2(sx, sy); off = {0.5f * sx, 0.5f * sy}; break;
                case 43: off = {-0.5f * sx, -0.5f * sy}; break;
                case 44: at = base + Vec2(sx, 0); off = {0.5f * sx, -0.5f * sy}; break;
                default: break;
            }
            panel->transform().SetLocalPosition(Vec3(at.x, at.y, 0));
            if (damage) damage->transform().SetLocalPosition(damage->transform().localPosition() + Vec3(off.x, off.y, 0));
            if (player != 1)
                if (PrTopDownCharController* c = charController.get())
                    if (PrTopDownCamera* cam = c->CamScript.get())
                        if (AudioListener* l = cam->gameObject().GetComponentInChildren<AudioListener>(true)) l->SetEnabled(false);
        }
    } else if (panel) {
        Vec3 lp = panel->transform().localPosition();
        panel->transform().SetLocalPosition(Vec3(lp.x + multiplayerHUDOffset * static_cast<float>(player - 1), lp.y, 0));
    }
    if (GameObject* colourBar = HUDColorBar.get())
        if (PrTopDownCharController* c = charController.get())
            if (PrPlayerSettings* s = c->playerSettings.get())
                if (player >= 1 && static_cast<size_t>(player) <= s->playerColor.size())
                    SetImageColor(colourBar, s->playerColor[static_cast<size_t>(player - 1)]);
}

void PrTopDownCharInventory::StopUse() {
    if (PrTopDownCharController* c = charController.get()) c->m_CanMove = true;
    if (Animator* a = charAnimator.get()) a->SetTrigger(kStopUse);
    UsingObject = false;
    EnableArmIK(true);
}

void PrTopDownCharInventory::EndPickup() {
    if (PrTopDownCharController* c = charController.get()) c->m_CanMove = true;
    UsingObject = false;
    EnableArmIK(true);
}

}  // namespace rescate
