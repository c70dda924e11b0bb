/*
 * Prepares a character's weapons, health, stamina, HUD and effects, then keeps them current frame
 * by frame. It also registers the class with the damage system and exposes its fields and messages
 * by name. Start fills the state and finds the sibling components that the frame methods rely on.
 * Update then advances health feedback, weapon input, stamina and noise, and LateUpdate points the
 * weapon hand at the aim target and refreshes the compass. Movement flags such as Sprinting and
 * Rolling are read from the PrTopDownCharController on the same object, and a missing controller
 * is tolerated throughout. Once isDead is set, only the damage flash and hit feedback keep
 * running.
 */
#include "character/PrTopDownCharInventory.h"

#include <cmath>

#include "character/PrCharacterIK.h"
#include "character/PrTopDownCharController.h"
#include "records/PrPlayerSettings.h"
#include "records/PrWeaponList.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponHud.h"

namespace rescate {

namespace {
const Name kAimingParam("Aiming");

// Weapons and projectiles read a character's team, death and hit effect through this.
const bool kRegistered = [] {
    // Runs during static initialisation, before any character exists. Each accessor casts the
    // Behaviour straight to this class without a check, so an entry may only be used with objects
    // of the class stored in cls. damageFX returns a plain pointer, which is null when no effect
    // is assigned.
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
    // The strings are the names by which fields are looked up, so renaming a C++ member is
    // harmless while changing a string breaks whatever uses it. Three-argument entries reach into
    // a nested struct. Note the pairs that differ: "Health" is vitals.maxHealth, the ceiling,
    // while "ActualHealth" is vitals.health, the current value.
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
        .field("BurnAndFrozenVFXParent", &C::looks, &DamageLooks::BurnAndFrozenVFXParent)
        .field("frozenVFX", &C::looks, &DamageLooks::frozenVFX)
        .field("actualFrozenVFX", &C::looks, &DamageLooks::actualFrozenVFX)
        .field("burningVFX", &C::looks, &DamageLooks::burningVFX)
        .field("actualBurningVFX", &C::looks, &DamageLooks::actualBurningVFX)
        .field("damageSplatVFX", &C::looks, &DamageLooks::damageSplatVFX)
        .field("actualSplatVFX", &C::looks, &DamageLooks::actualSplatVFX)
        .field("deathVFX", &C::looks, &DamageLooks::deathVFX)
        .field("actualDeathVFX", &C::looks, &DamageLooks::actualDeathVFX)
        .field("useExplosiveDeath", &C::looks, &DamageLooks::useExplosiveDeath)
        .field("explosiveDeath", &C::looks, &DamageLooks::explosiveDeath)
        .field("damageThreshold", &C::looks, &DamageLooks::damageThreshold)
        .field("explosiveDeathVFX", &C::looks, &DamageLooks::explosiveDeathVFX)
        .field("actualExplosiveDeathVFX", &C::looks, &DamageLooks::actualExplosiveDeathVFX)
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
        .field("HUDKeyIcons", &C::HUDKeyIcons)
        .field("Compass", &C::Compass)
        .field("CompassDistance", &C::CompassDistance)
        .field("CompassActive", &C::CompassActive)
        .field("CompassTarget", &C::CompassTarget)
        .field("HUDHealthBar", &C::HUDHealthBar)
        .field("HUDHealthText", &C::HUDHealthText)
        .field("HUDHitMarker", &C::HUDHitMarker)
        .field("hitMarkerTime", &C::hitMarkerTime)
        .field("lowHealthFraction", &C::lowHealthFraction)
        .field("HurtSFX", &C::HurtSFX)
        .field("HitSFX", &C::HitSFX)
        .field("PickupSFX", &C::PickupSFX)
        .field("HUDStaminaBar", &C::HUDStaminaBar)
        .field("HUDDamageFullScreen", &C::HUDDamageFullScreen)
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
        .field("splitScaleFactor", &C::splitScaleFactor)
        .field("charController", &C::charController)
        .field("charAnimator", &C::charAnimator)
        .field("Canvases", &C::Canvases)
        .field("ArmIKTarget", &C::ArmIKTarget)
        .field("CharacterIKController", &C::CharacterIKController)
        .field("variableJoystickFire", &C::variableJoystickFire)
        .field("pressed", &C::pressed)
        .field("Rewarded", &C::Rewarded);
    // Binds message names to methods, so a sender needs only the string and not this class's
    // header. A method renamed here needs its string left alone, or senders using the old name no
    // longer match.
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
        .message<&C::presiona>("presiona")
        .message<&C::StartUsingGeneric>("StartUsingGeneric")
        .message<&C::PickupItem>("PickupItem")
        .message<&C::RollSound>("RollSound")
        .message<&C::TestAssignTarget>("TestAssignTarget")
        .message<&C::ActivateCompass>("ActivateCompass")
        .message<&C::DeactivateCompass>("DeactivateCompass")
        .message<&C::UnparentTransforms>("UnparentTransforms")
        .message<&C::SpawnTeleportFX>("SpawnTeleportFX")
        .message<&C::ApplyOneShotHealth>("ApplyOneShotHealth")
        .message<&C::Die>("Die")
        .message<&C::HitLanded>("HitLanded")
        .message<&C::NearbyExplosion>("NearbyExplosion");
}

// ---------------------------------------------------------------------------------------------
// Creation

int PrTopDownCharInventory::playerNumber() const {
    // A character without a controller counts as player 1.
    PrTopDownCharController* c = charController.get();
    return c ? c->playerNmb : 1;
}

// The order matters. Defaults and component lookups come first because later steps use them:
// AimTarget must be set before the melee weapon copies it, and the full health and stamina values
// must be in place before LoadCarriedOver runs, or they would overwrite what it restored.
void PrTopDownCharInventory::Start() {
    // A negative limit is raised to 0 before the cast; -1 converted to size_t would otherwise ask
    // for an enormous vector. Weapon and actualWeaponTypes get the same length, so one slot index
    // serves both.
    Weapon.assign(static_cast<size_t>(std::max(playerWeaponLimit, 0)), Ref<GameObject>());
    actualWeaponTypes.assign(static_cast<size_t>(std::max(playerWeaponLimit, 0)), 0);
    // Cleared first so that a character with no weapon list object ends up with an empty list, not
    // a stale one.
    WeaponList.clear();
    if (PrWeaponList* list = WeaponListObject.get()) WeaponList = list->weapons;
    vitals.health = vitals.maxHealth;
    // The recovery timer starts at its limit, meaning no cooldown is pending, so UpdateStamina can
    // spend stamina from the first frame.
    ActualStamina = Stamina;
    ActualStaminaRecover = StaminaRecoverLimit;

    Audio = GetComponent<AudioSource>();
    charAnimator = GetComponent<Animator>();
    DeactivateCompass();
    charController = GetComponent<PrTopDownCharController>();
    // Without a controller, AimTarget keeps whatever value it already had.
    if (PrTopDownCharController* c = charController.get()) AimTarget = c->AimFinalPos;
    // The player's input names, interned once: the frame update reads them every frame.
    const std::vector<std::string> defaults = PrPlayerSettings::DefaultCtrlMap();
    // The fallback works per slot: with a controller map of 5 names, slots 0 to 4 come from it and
    // slot 5 onward from the defaults. The defaults are indexed without a bounds check, so
    // DefaultCtrlMap must supply at least as many names as inputNames_ has slots.
    for (size_t i = 0; i < inputNames_.size(); ++i) {
        const PrTopDownCharController* c = charController.get();
        inputNames_[i] = Name(c && i < c->playerCtrlMap.size() ? c->playerCtrlMap[i] : defaults[i]);
    }
    // Full scale stands for full health. The image's starting colour is remembered here, before
    // anything later can tint the bar.
    if (GameObject* bar = HUDHealthBar.get()) {
        bar->transform().SetLocalScale(Vec3(1));
        if (auto* img = bar->GetComponent<ui::Image>()) healthBarColour_ = img->color;
    }
    if (GameObject* t = HUDHealthText.get()) WeaponHud::SetNumber(*t, vitals.health);
    CreateNoiseTrigger();

    // The result is kept until the end of Start, where a carried-over record is created only if
    // none was loaded.
    const bool carried = LoadCarriedOver();
    if (!InitialWeapons.empty()) InstantiateWeapons();
    Armed = true;

    // The melee weapon is a separate instance parented to the right hand, so it follows the hand
    // while staying out of the Weapon slots. It borrows the hand's audio source and this
    // character's aim target.
    if (meleeActive && meleeWeapon && WeaponR) {
        Transform& hand = WeaponR->transform();
        GameObject* m = world().Instantiate(*meleeWeapon, hand.position(), hand.rotation(), &hand);
        actualMeleeWeapon = m;
        if (PrWeapon* w = m->GetComponent<PrWeapon>()) {
            w->hiddenWeapon = true;
            w->Audio = WeaponR->GetComponent<AudioSource>();
            w->ShootTarget = AimTarget;
            w->Player = &gameObject();
            // The weapon's own fire rate replaces the meleeRate set on the character.
            meleeRate = w->FireRate;
        }
    }

    // Emptied first so a repeated Start doesn't list canvases twice. The search is by tag over the
    // whole world, so it isn't limited to this character's children. Unparenting stops a canvas
    // from moving and turning with the character that held it.
    Canvases.clear();
    std::vector<GameObject*> canvases;
    world().FindGameObjectsWithTag(tags::Canvas, canvases);
    for (GameObject* c : canvases) {
        c->transform().SetParent(nullptr, true);
        Canvases.push_back(c);
    }

    // Sets the flag and the animator parameter together so that the pose matches from the first
    // frame; Update later recomputes only the flag.
    if (alwaysAim) {
        Aiming = true;
        if (Animator* a = charAnimator.get()) a->SetBool(kAimingParam, true);
    }

    InitializeHUD();
    // The ragdoll holder, where the game has one.
    if (const ClassInfo* ragdoll = ClassInfo::Find("PrCharacterRagdoll"); ragdoll && !gameObject().GetComponent(*ragdoll))
        gameObject().AddComponent(*ragdoll);
    PrepareEffects();

    // Needs all three HUD pieces; if one is missing the quick reload display is left untouched.
    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    AIUpdatePlayerCount();
    SetGrenadeText();
    if (oneShotHealth) ApplyOneShotHealth();
    RefreshKeysHUD();
    if (!carried) CreateCarriedOver();
    // Set last, so it is true only after every step above has run.
    prepared_ = true;
}

// ---------------------------------------------------------------------------------------------
// The frame

Vec2 PrTopDownCharInventory::FireStick() const {
    // With no stick the result is a zero vector, the same as a stick at rest, so callers need no
    // null check.
    ui::Joystick* j = variableJoystickFire.get();
    return j ? j->Direction() : Vec2(0, 0);
}

// The order is deliberate: flash and hit feedback come before the death check so they can finish
// on a dead character, and everything after it is for the living. Input is handled before the
// alwaysAim line, which therefore has the last word on Aiming.
void PrTopDownCharInventory::Update() {
    float dt = world().time().deltaTime;
    float now = world().time().time;
    DamageFlash(dt);
    UpdateHitFeedback(dt, now);
    if (isDead) return;
    UpdateTemperature(dt);

    const PrTopDownCharController* c = charController.get();
    const bool sprinting = c && c->Sprinting;
    // A game standing still (paused, or the revive offer) takes no orders: the buttons and the
    // fire stick belong to the menu over it.
    if (world().time().timeScale > 0) UpdateWeaponInput(now);

    // Overrides any aiming input: the character aims unless it is using an object or sprinting.
    if (alwaysAim) Aiming = UsingObject ? false : !sprinting;

    ForgetWhatLeftReach();
    // Reset each frame so the prompt keeps a fixed orientation while the character it may hang
    // from turns.
    if (GameObject* helper = HUDUseHelper.get(); helper && UsableObject) helper->transform().SetRotation(math::Identity);

    UpdateStamina(dt);

    // The bar's width is the remaining share: 2.5 of 10 gives a scale of 0.25. A maximum of 0
    // shows an empty bar and avoids the division.
    if (GameObject* bar = HUDStaminaBar.get())
        bar->transform().SetLocalScale(Vec3(Stamina != 0 ? ActualStamina / Stamina : 0, 1, 1));
    // Eases the character round to face the device in use. At dt 0.02 each frame covers 0.02 * 5 =
    // 0.1 of the remaining angle, so the turn slows as it nears the target. Only the yaw is kept,
    // so a device placed higher or lower doesn't tilt the body.
    if (GameObject* device = UsableObject.get(); device && UsingObject) {
        Vec3 d = device->transform().position() - transform().position();
        Quat look = math::LookRotation(d);
        Quat q = math::Slerp(transform().rotation(), look, dt * 5.0f);
        Vec3 e = math::EulerAngles(q);
        transform().SetRotation(math::Euler(0, e.y, 0));
    }
    // Noise fades linearly and the trigger sphere shrinks with it: a noise of 2 at a decay speed
    // of 4 is down to a radius of 1 after 0.25 seconds.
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
        // The hand is left to the animation while the character reloads, throws, rolls, jumps or
        // sprints, since aiming it then would fight those poses. An empty hand has no reload to
        // wait for, so a null weapon doesn't count as busy. The rotation is applied to the parent
        // of WeaponR, which carries the weapon along.
        PrWeapon* w = activeWeapon();
        bool busy = (w && w->Reloading) || isThrowing || (c && (c->Rolling || c->Jumping || c->Sprinting));
        if (!busy)
            if (Transform* hand = WeaponR->transform().parent()) hand->LookAt(AimTarget->transform().position(), math::Up);
    }
    UpdateCompass();
}

// Spends one unit of stamina per second while UsingStamina is set and otherwise refills at
// StaminaRecoverSpeed per second, up to the maximum. Running dry starts a cooldown that blocks
// both.
void PrTopDownCharInventory::UpdateStamina(float dt) {
    // Cooldown: until the timer reaches the limit, stamina is neither spent nor refilled. With a
    // limit of 1 and dt 0.02 that is about 50 frames.
    if (ActualStaminaRecover < StaminaRecoverLimit) {
        ActualStaminaRecover += dt;
        return;
    }
    if (UsingStamina) {
        // The last sliver is dropped at once. At dt 0.02, 0.06 falls to 0.04; the next frame finds
        // it at or below 0.05, sets it to 0 and resets the timer to start the cooldown. At exactly
        // 0 neither branch applies, so the timer isn't restarted, but refilling also waits until
        // UsingStamina is cleared.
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

}  // namespace rescate
