// The weapon belt of the player's inventory: slots, pickup and switching, holster, firing and
// aiming from the fire stick, reloads with the quick-reload window, melee and grenades.
#include "character/PrTopDownCharInventory.h"

#include "character/PrCharacterIK.h"
#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeapon.h"
#include "weapons/WeaponHud.h"

namespace rescate {

namespace {
// Armed to MeleeType are animator parameters; the last four names are layers, whose weights are
// set through SetLayer. These strings have to match the names in the player's animator.
const Name kArmed("Armed"),
    kAimingParam("Aiming"),
    kRunStop("RunStop"),
    kReloading("Reloading"),
    kShoot("Shoot"),
    kAttackMelee("AttackMelee"),
    kThrowG("ThrowG"),
    kMeleeType("MeleeType"),
    kPistolLyr("PistolLyr"),
    kPistolActions("PistolActions"),
    kRifleActions("RifleActions"),
    kPartialActions("PartialActions");
}  // namespace

// Each starting weapon is matched to WeaponList by object name, because the list index is the
// weapon type that PickupWeapon takes. With a list of Pistol, Rifle, Shotgun, a start object named
// Rifle gives k = 1. Empty entries on either side are skipped.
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
        LoadBulletsAndClipsState(static_cast<int>(i));
    }
}

// WeaponType is an index into WeaponList. A copy of that template is hung on the hand and goes
// into the first empty slot; with a full belt it replaces the active weapon. An invalid type, a
// missing hand or a belt without slots returns before the sound plays or anything is created.
void PrTopDownCharInventory::PickupWeapon(int WeaponType) {
    if (WeaponType < 0 || static_cast<size_t>(WeaponType) >= WeaponList.size() || !WeaponList[static_cast<size_t>(WeaponType)] ||
        !WeaponR || Weapon.empty())
        return;
    PlayClip(PickupSFX);
    Transform& hand = WeaponR->transform();
    GameObject* copy = world().Instantiate(*WeaponList[static_cast<size_t>(WeaponType)], hand.position(), hand.rotation(), &hand);
    // This is the resting pose of a held weapon relative to the hand. EndMelee restores the same
    // angles, so change both together.
    copy->transform().SetLocalRotation(math::Euler(90, 0, 0));
    if (PrWeapon* w = copy->GetComponent<PrWeapon>()) copy->SetName("Player_" + w->WeaponName);

    int empty = -1;
    for (size_t i = 0; i < Weapon.size(); ++i)
        if (!Weapon[i]) {
            empty = static_cast<int>(i);
            break;
        }
    if (empty >= 0) {
        // The slot has to be filled before ChangeToWeapon is called, since that method refuses an
        // empty slot.
        Weapon[static_cast<size_t>(empty)] = copy;
        actualWeaponTypes[static_cast<size_t>(empty)] = WeaponType;
        // When the free slot is already the active one no switch is needed, and the
        // InitializeWeapons call at the end does the wiring.
        if (empty != ActiveWeapon) ChangeToWeapon(empty);
    } else {
        size_t a = static_cast<size_t>(ActiveWeapon);
        // The belt is full, so the weapon in hand makes room: its object is destroyed before the
        // slot takes the copy. The other slots keep their weapons.
        if (GameObject* old = Weapon[a].get()) world().DestroyImmediate(old);
        Weapon[a] = copy;
        actualWeaponTypes[a] = WeaponType;
    }
    InitializeWeapons();
}

// Connects the active weapon to everything around it: HUD pieces, aim target, owner, fire rate,
// left-hand IK, sound and animator layers. It works on whatever ActiveWeapon points to, so it must
// run after the index or the slot's content changes. It returns early on a bad index, an empty
// slot or an object without PrWeapon.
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
    // The firing check in UpdateWeaponInput reads this copy, not the weapon, so a later change to
    // the weapon's FireRate has no effect until it is wired again.
    FireRateTimer = w->FireRate;
    w->HUDWeaponBullets = HUDWeaponBullets;
    w->HUDWeaponBulletsBar = HUDWeaponBulletsBar;
    w->HUDWeaponClips = HUDWeaponClips;
    w->HUDquickRelaodMarker = quickReloadMarker;
    w->HUDquickRelaodZone = quickReloadZone;
    useQuickReload = w->useQuickReload;
    w->SetupQuickReload();

    if (useArmIK) {
        // A direct child is tried first; failing that, the stack walks the whole model depth
        // first. Finding the grip sets ik, which ends both loops.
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
            // The IK component is added on first need and then kept in CharacterIKController,
            // which EnableArmIK uses later. Without it EnableArmIK does nothing.
            if (!cik) cik = gameObject().AddComponent<PrCharacterIK>();
            CharacterIKController = cik;
            cik->leftHandTarget = ArmIKTarget;
            cik->ikActive = true;
        } else if (PrCharacterIK* cik = CharacterIKController.get()) {
            // A weapon without a grip switches IK off; otherwise the left hand would keep reaching
            // for the previous weapon's target.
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
        // Melee clears the animator's Armed parameter while the Armed member stays as it is, so
        // the player can still change weapon or holster.
        case PrWeapon::WT::Melee:
            SetLayer(kPistolLyr, 0);
            SetLayer(kPistolActions, 0);
            if (Animator* a = charAnimator.get()) a->SetBool(kArmed, false);
            break;
        default: break;
    }
    w->UpdateWeaponGUI(HUDWeaponPicture.get());
}

// Makes the given slot the active one. The change time is stamped before the checks, so even a
// refused request starts the 0.25 second wait that cambiaArma and UpdateWeaponInput apply.
void PrTopDownCharInventory::ChangeToWeapon(int weaponInt) {
    lastWeaponChange = world().time().time;
    if (weaponInt < 0 || static_cast<size_t>(weaponInt) >= Weapon.size() || !Weapon[static_cast<size_t>(weaponInt)]) return;
    for (auto& slot : Weapon) {
        GameObject* go = slot.get();
        if (!go) continue;
        // The laser goes off while its weapon is still active; after that the object is hidden.
        // All filled slots are hidden first, which leaves just the chosen one visible.
        if (PrWeapon* w = go->GetComponent<PrWeapon>()) w->TurnOffLaser();
        go->SetActive(false);
    }
    // The index must be set before InitializeWeapons, which wires the weapon that ActiveWeapon
    // names.
    ActiveWeapon = weaponInt;
    Weapon[static_cast<size_t>(weaponInt)]->SetActive(true);
    InitializeWeapons();
    if (PrWeapon* w = activeWeapon()) w->UpdateWeaponGUI(HUDWeaponPicture.get());
}

// Steps forward through the slots, wrapping at the end and passing over empty ones. With 3 slots,
// slot 2 active and slot 0 empty, step 1 gives 0 (skipped) and step 2 gives 1 (chosen). With no
// slots the loop does not run, so the modulo never divides by zero.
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

// Draws or holsters the active weapon by showing or hiding its object and weighting the animator
// layers to match. The slot and ActiveWeapon stay untouched, so drawing again brings back the same
// weapon. The Armed member is the caller's to set.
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
    // This comes last because it decides from the weapon's useIK whether the hand is really held,
    // whereas the calls above just switch the component on or off.
    EnableArmIK(bArmed);
}

// Turning IK on is a request: it takes effect if the active weapon has useIK set. With no weapon,
// or one without useIK, the result is off even for active = true.
void PrTopDownCharInventory::EnableArmIK(bool active) {
    PrCharacterIK* cik = CharacterIKController.get();
    if (!cik || !useArmIK) return;
    PrWeapon* w = activeWeapon();
    cik->ikActive = w && w->useIK ? active : false;
}

// Gives null for an index out of range, an empty slot or an object without PrWeapon, so callers
// test the result instead of repeating these checks.
PrWeapon* PrTopDownCharInventory::activeWeapon() const {
    if (ActiveWeapon < 0 || static_cast<size_t>(ActiveWeapon) >= Weapon.size()) return nullptr;
    GameObject* go = Weapon[static_cast<size_t>(ActiveWeapon)].get();
    return go ? go->GetComponent<PrWeapon>() : nullptr;
}

void PrTopDownCharInventory::SetLayer(Name layer, float weight) {
    if (Animator* a = charAnimator.get()) {
        // A negative index means the animator has no such layer, and the call then changes
        // nothing.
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

// Starts a reload if the magazine is not full, none is running and at least one clip is left. With
// Bullets 30, a count of 30 is refused, while 12 with one clip goes ahead. Firing and arm IK stay
// off until EndReload turns them back on.
void PrTopDownCharInventory::WeaponReload() {
    PrWeapon* w = activeWeapon();
    if (!w || w->ActualBullets >= w->Bullets || w->Reloading || w->ActualClips < 1) return;
    w->TurnOffLaser();
    w->Reload();
    CanShoot = false;
    EnableArmIK(false);
    if (w->useQuickReload) QuickReloadActive(true);
}

// Counterpart of WeaponReload: it lifts the firing block, clears the animator flag, closes the
// quick-reload panel and gives the left hand back to the weapon.
void PrTopDownCharInventory::EndReload() {
    CanShoot = true;
    if (Animator* a = charAnimator.get()) a->SetBool(kReloading, false);
    if (useQuickReload && quickReloadPanel && quickReloadMarker && quickReloadZone) QuickReloadActive(false);
    EnableArmIK(true);
}

void PrTopDownCharInventory::QuickReloadActive(bool state) {
    if (GameObject* p = quickReloadPanel.get()) p->SetActive(state);
}

// Lands the blow. A melee weapon in hand strikes itself; with any other weapon in hand, the
// separate actualMeleeWeapon strikes if meleeActive is set.
void PrTopDownCharInventory::MeleeEvent() {
    PrWeapon* w = activeWeapon();
    if (w && w->Type == PrWeapon::WT::Melee) {
        w->AttackMelee();
    } else if (meleeActive && meleeWeapon) {
        if (GameObject* m = actualMeleeWeapon.get())
            if (PrWeapon* mw = m->GetComponent<PrWeapon>()) mw->AttackMelee();
    }
}

// Undoes what a melee attack in UpdateWeaponInput set on the controller. Until Rolling is cleared
// here, holstering, firing, reloading and aiming stay blocked.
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

// First of three steps in a throw: this one checks and starts the animation, ThrowG creates the
// grenade and lowers the count, and EndThrow ends it. isThrowing stays set in between and blocks a
// second throw, firing, reloading and weapon changes.
void PrTopDownCharInventory::lanzaGranadas() {
    if (grenadesCount < 1 || isThrowing || RollingOrSprinting() || !Armed) return;
    CancelReload();
    isThrowing = true;
    if (Animator* a = charAnimator.get()) a->SetTrigger(kThrowG);
    SetLaser(false);
    EnableArmIK(false);
}

// Creates the grenade at the left hand and pushes it forward and up. The count is tested in
// lanzaGranadas, not here, so call it as part of a throw begun there.
void PrTopDownCharInventory::ThrowG() {
    if (!grenadesPrefab || !WeaponL) return;
    Vec3 fwd = transform().forward();
    GameObject* g = world().Instantiate(*grenadesPrefab, WeaponL->transform().position(), math::LookRotation(fwd));
    float speed = 0;
    if (PrBullet* b = g->GetComponent<PrBullet>()) {
        b->team = team;
        speed = b->BulletSpeed;
    }
    // The push grows with the distance to the aim target, with 20 units as factor 1, also used
    // when there is no target. Facing along z with speed 20 gives (0, 2000, 500); a target 10
    // units away halves it to (0, 1000, 250).
    Vec3 force = fwd * speed * 25.0f + math::Up * 2000.0f;
    float dist = AimTarget ? math::Distance(transform().position(), AimTarget->transform().position()) : 20.0f;
    force *= dist / 20.0f;
    float lim = 17.0f * ThrowGrenadeMaxForce;
    // Each axis is limited by itself, so clipping can change the angle of the throw. With
    // ThrowGrenadeMaxForce 100 the limit is 1700: an upward 2000 is cut to 1700 while a forward
    // 500 passes unchanged.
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
    // Grenades above the maximum are lost: holding 4 of at most 5 and picking up 3 leaves 5.
    grenadesCount = std::min(grenadesCount + quantity, maxGrenades);
    PlayClip(PickupSFX);
    SetGrenadeText();
}

void PrTopDownCharInventory::SetGrenadeText() {
    if (GameObject* go = HUDGrenadesCount.get()) WeaponHud::SetNumber(*go, grenadesCount);
}

// Changes weapon under the same conditions as the button path in UpdateWeaponInput: not during a
// throw, not holstered, and at least 0.25 seconds after the last change.
void PrTopDownCharInventory::cambiaArma() {
    if (isThrowing || world().time().time < lastWeaponChange + 0.25f || !Armed) return;
    CancelReload();
    ChangeWeapon();
}

void PrTopDownCharInventory::suelta() { pressed = false; }

// Holster, fire, reload, aim and weapon change from the player's buttons and the fire stick.
void PrTopDownCharInventory::UpdateWeaponInput(float now) {
    PrTopDownCharController* c = charController.get();
    Input& in = Input::Of(world());
    auto name = [&](size_t slot) { return inputNames_[slot]; };
    // Both flags are read once, so a melee blow begun below blocks the other actions from the next
    // call on, not within this one. Without a controller both count as false.
    bool rolling = c && c->Rolling;
    bool sprinting = c && c->Sprinting;
    Vec2 stick = FireStick();

    // Holster
    if (in.GetButtonUp(name(InputSlot::EquipWeapon)) && !Aiming && !sprinting && !rolling && !isThrowing) {
        CancelReload();
        Armed = !Armed;
        EquipWeapon(Armed);
    }

    // Fire
    bool fullPush = stick.x > 0.5f || stick.x < -0.5f || stick.y > 0.5f || stick.y < -0.5f;
    // LastFireTimer plus FireRateTimer spaces the shots: after one at 10.0 with a rate of 0.25,
    // the next can come at 10.25. CanShoot is false during a reload.
    if (fullPush && !rolling && !sprinting && !isThrowing && CanShoot && now >= LastFireTimer + FireRateTimer) {
        if (PrWeapon* w = activeWeapon()) {
            const std::string& text = w->gameObject().name();
            Log::Chatter("Weapon[ActiveWeapon] ", text);
            if (w->Type == PrWeapon::WT::Melee) {
                Log::Chatter("Weapon[ActiveWeapon] 2", text);
                // Rolling serves as the busy mark during the blow. EndMelee must follow to clear
                // it and to give back rotation and normal motion.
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
                // The count is kept to see whether a round really left: the pad rumbles only if
                // Shoot lowered it.
                const int loaded = w->ActualBullets;
                w->Shoot();
                if (w->ActualBullets < loaded) Rumble(kFireRumble);
                if (!w->Reloading) {
                    if (w->ActualBullets >= 1) {
                        if (Animator* a = charAnimator.get()) a->SetTrigger(kShoot);
                    } else {
                        // The shot that empties the magazine goes straight to a reload and skips
                        // the Shoot trigger.
                        WeaponReload();
                    }
                }
            }
        }
    }

    // Reload
    if (in.GetButtonDown(name(InputSlot::Reload))) {
        if (!rolling && !sprinting && !isThrowing) WeaponReload();
        // The same button serves the quick reload: pressed during a reload while the window is
        // open, it counts as a hit. Clearing quickReloadActive keeps a second press from counting
        // again.
        if (PrWeapon* w = activeWeapon(); w && w->Reloading && w->quickReloadActive) {
            w->PositiveReload();
            w->quickReloadActive = false;
        }
    }

    // Aim
    bool lightPush = std::fabs(stick.x) > 0.2f || std::fabs(stick.y) > 0.2f;
    if (lightPush) {
        // Aiming needs a push of just over 0.2, firing one over 0.5, so (0.3, 0.1) aims without
        // firing. Firing is tested earlier in the call, so a full push from rest first aims and
        // then shoots on a later call, unless WASDOldStyleAim is set.
        if (!rolling && !sprinting && !UsingObject && Armed && !isThrowing && !alwaysAim) {
            Aiming = true;
            SetLaser(!(activeWeapon() && activeWeapon()->Reloading));
            if (Animator* a = charAnimator.get()) {
                a->SetBool(kRunStop, false);
                a->SetBool(kAimingParam, true);
            }
        }
    } else if (!alwaysAim) {
        // Letting the stick go ends aiming whatever else is going on. With alwaysAim neither
        // branch runs, and Aiming keeps its value.
        Aiming = false;
        if (Animator* a = charAnimator.get()) a->SetBool(kAimingParam, false);
        SetLaser(false);
    }

    // Weapon change
    bool changeAsked = in.GetButtonDown(name(InputSlot::ChangeWeapon)) || in.GetAxis(name(InputSlot::ChangeWTrigger)) >= 0.5f || in.GetAxis(name(InputSlot::ScrollWheel)) != 0.0f;
    // The 0.25 second wait matters for the trigger axis, which stays above 0.5 while held: it
    // steps through the belt about four times a second, not on every call.
    if (changeAsked && !isThrowing && now >= lastWeaponChange + 0.25f && Armed) {
        CancelReload();
        ChangeWeapon();
    }
}

}  // namespace rescate
