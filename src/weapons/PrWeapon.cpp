/*
 * Runs a weapon from set-up to reload. Start builds a pool of inactive projectiles or beams. Shoot
 * picks FinalTarget, then for each projectile turns the muzzle and fires along its forward; each
 * one fired ends in FinishShot, which takes a round and calls Reload when the magazine reaches
 * zero. Update counts the reload time and PositiveReload refills the magazine. ActualBullets and
 * Reloading gate the firing paths, while the melee methods use neither and deliver their hits
 * directly. The rate of fire is not checked here, so the owner must space its calls to Shoot.
 */
#include "weapons/PrWeapon.h"

#include <string>

#include "effects/PrLightAnimator.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/CameraShakes.h"
#include "weapons/DamageTargets.h"
#include "weapons/Hit.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeaponLaserBeam.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponHud.h"
#include "weapons/WeaponPhysics.h"

// The names are matched to WT by position, so they must stay in the order of the enum values 0 to
// 5.
RESCATE_ENUM_NAMES(rescate::PrWeapon::WT, "Pistol", "Rifle", "Minigun", "RocketLauncher", "Melee", "Laser");

namespace rescate {

// Ties each member to the name it is reached by from outside, so a string has to keep its spelling
// even if the member is renamed. UpdateWeaponGUI is overloaded, so its entry needs the cast to
// select the version without an argument. The private beamsParent_ and scratch_ are working state
// and are not listed.
RESCATE_REFLECT(PrWeapon) {
    r.field("WeaponName", &PrWeapon::WeaponName)
        .field("price", &PrWeapon::price)
        .field("comprada", &PrWeapon::comprada)
        .field("Type", &PrWeapon::Type)
        .field("useIK", &PrWeapon::useIK)
        .field("MeleeRadius", &PrWeapon::MeleeRadius)
        .field("meleeDamage", &PrWeapon::meleeDamage)
        .field("meleeFinalTarget", &PrWeapon::meleeFinalTarget)
        .field("BulletsPerShoot", &PrWeapon::BulletsPerShoot)
        .field("BulletDamage", &PrWeapon::BulletDamage)
        .field("tempModFactor", &PrWeapon::tempModFactor)
        .field("BulletSize", &PrWeapon::BulletSize)
        .field("BulletSpeed", &PrWeapon::BulletSpeed)
        .field("BulletAccel", &PrWeapon::BulletAccel)
        .field("Bullets", &PrWeapon::Bullets)
        .field("ActualBullets", &PrWeapon::ActualBullets)
        .field("Clips", &PrWeapon::Clips)
        .field("ActualClips", &PrWeapon::ActualClips)
        .field("ReloadTime", &PrWeapon::ReloadTime)
        .field("playReloadAnim", &PrWeapon::playReloadAnim)
        .field("ActualReloadTime", &PrWeapon::ActualReloadTime)
        .field("bulletTimeToLive", &PrWeapon::bulletTimeToLive)
        .field("Reloading", &PrWeapon::Reloading)
        .field("FireRate", &PrWeapon::FireRate)
        .field("AccDiv", &PrWeapon::AccDiv)
        .field("radialAngleDirection", &PrWeapon::radialAngleDirection)
        .field("shootingNoise", &PrWeapon::shootingNoise)
        .field("useQuickReload", &PrWeapon::useQuickReload)
        .field("HUDquickReloadTimes", &PrWeapon::HUDquickReloadTimes)
        .field("quickReloadActive", &PrWeapon::quickReloadActive)
        .field("shootShakeFactor", &PrWeapon::shootShakeFactor)
        .field("ShootFXPos", &PrWeapon::ShootFXPos)
        .field("BulletPrefab", &PrWeapon::BulletPrefab)
        .field("ShootFXFLash", &PrWeapon::ShootFXFLash)
        .field("ShootFXLight", &PrWeapon::ShootFXLight)
        .field("LaserSight", &PrWeapon::LaserSight)
        .field("playerCamera", &PrWeapon::playerCamera)
        .field("laserBeamPrefab", &PrWeapon::laserBeamPrefab)
        .field("actualBeams", &PrWeapon::actualBeams)
        .field("laserWidthFactor", &PrWeapon::laserWidthFactor)
        .field("laserLiveTime", &PrWeapon::laserLiveTime)
        .field("warmingTime", &PrWeapon::warmingTime)
        .field("generatesBloodDamage", &PrWeapon::generatesBloodDamage)
        .field("warmingVFX", &PrWeapon::warmingVFX)
        .field("actualWarmingVFX", &PrWeapon::actualWarmingVFX)
        .field("laserHitVFX", &PrWeapon::laserHitVFX)
        .field("actualLaserHits", &PrWeapon::actualLaserHits)
        .field("ShootTarget", &PrWeapon::ShootTarget)
        .field("Player", &PrWeapon::Player)
        .field("ShootSFX", &PrWeapon::ShootSFX)
        .field("ReloadSFX", &PrWeapon::ReloadSFX)
        .field("ShootEmptySFX", &PrWeapon::ShootEmptySFX)
        .field("ReloadDoneSFX", &PrWeapon::ReloadDoneSFX)
        .field("Audio", &PrWeapon::Audio)
        .field("AutoAimAngle", &PrWeapon::AutoAimAngle)
        .field("AutoAimDistance", &PrWeapon::AutoAimDistance)
        .field("EnemyTargetAuto", &PrWeapon::EnemyTargetAuto)
        .field("FinalTarget", &PrWeapon::FinalTarget)
        .field("updateHUD", &PrWeapon::updateHUD)
        .field("WeaponPicture", &PrWeapon::WeaponPicture)
        .field("HUDWeaponPicture", &PrWeapon::HUDWeaponPicture)
        .field("HUDWeaponBullets", &PrWeapon::HUDWeaponBullets)
        .field("HUDWeaponBulletsBar", &PrWeapon::HUDWeaponBulletsBar)
        .field("HUDWeaponClips", &PrWeapon::HUDWeaponClips)
        .field("HUDquickRelaodMarker", &PrWeapon::HUDquickRelaodMarker)
        .field("HUDquickRelaodZone", &PrWeapon::HUDquickRelaodZone)
        .field("usePooling", &PrWeapon::usePooling)
        .field("GameBullets", &PrWeapon::GameBullets)
        .field("BulletsParent", &PrWeapon::BulletsParent)
        .field("ActualGameBullet", &PrWeapon::ActualGameBullet)
        .field("Muzzle", &PrWeapon::Muzzle)
        .field("AIWeapon", &PrWeapon::AIWeapon)
        .field("hiddenWeapon", &PrWeapon::hiddenWeapon)
        .field("AIEnemyTarget", &PrWeapon::AIEnemyTarget)
        .field("turretWeapon", &PrWeapon::turretWeapon)
        .field("team", &PrWeapon::team)
        .message<&PrWeapon::Shoot>("Shoot")
        .message<&PrWeapon::AttackMelee>("AttackMelee")
        .message<&PrWeapon::Reload>("Reload")
        .message<&PrWeapon::CancelReload>("CancelReload")
        .message<&PrWeapon::PositiveReload>("PositiveReload")
        .message<&PrWeapon::TryQuickReload>("TryQuickReload")
        .message<&PrWeapon::AIReload>("AIReload")
        .message<&PrWeapon::WeaponEndReload>("WeaponEndReload")
        .message<&PrWeapon::LoadAmmo>("LoadAmmo")
        .message<static_cast<void (PrWeapon::*)()>(&PrWeapon::UpdateWeaponGUI)>("UpdateWeaponGUI")
        .message<&PrWeapon::SetupQuickReload>("SetupQuickReload")
        .message<&PrWeapon::TurnOffLaser>("TurnOffLaser");
}

namespace {
const Name kReloadingParam{"Reloading"};

GameObject* ParentObject(const Transform& t) { return t.parent() ? &t.parent()->gameObject() : nullptr; }
}  // namespace

// --- creation ---------------------------------------------------------------------------------

void PrWeapon::Awake() {
    // The counters are filled before Start, which already shows them on the HUD.
    ActualBullets = Bullets;
    ActualClips = Clips;
}

// The order matters: the team is taken from the owner before CreatePools, because pooled
// projectiles copy it there.
void PrWeapon::Start() {
    if (!hiddenWeapon) {
        Audio = nullptr;
        // Replaces whatever Audio held, and leaves it null when there is no parent or the parent
        // has no AudioSource. For that reason each use of Audio tests it first. A hidden weapon
        // keeps the source it was given.
        if (GameObject* parent = ParentObject(transform())) Audio = parent->GetComponent<AudioSource>();
    }
    if (!AIWeapon && !hiddenWeapon) {
        // Calls WriteHUD directly, so the first display does not depend on updateHUD or the weapon
        // type, as UpdateWeaponGUI would.
        WriteHUD();
        if (HUDWeaponBulletsBar) HUDWeaponBulletsBar->transform().SetLocalScale(math::One);
        if (Player)
            if (DamageTarget owner = DamageTargets::Find(*Player, TargetKind::Character)) team = owner.team();
    }
    CreatePools();
    if (ShootFXFLash && ShootFXPos) {
        Transform& muzzle = ShootFXPos->transform();
        // One flash object is made here as a child of the muzzle and replayed by PlayMuzzle on
        // each shot, rather than created per shot.
        GameObject* m = world().Instantiate(*ShootFXFLash, muzzle.position(), muzzle.rotation(), &muzzle);
        m->SetActive(false);
        Muzzle = m;
    }
    FindCamera();
    if (useQuickReload) {
        // Brings both ends of the window inside the reload, so a start of 1.2 becomes 0.98 and an
        // end of 1.2 becomes 0.99. The two ends are not compared with each other; the data must
        // keep the start below the end, or the window is never open.
        Vec2& w = HUDquickReloadTimes;
        if (w.x < 0) w.x = 0;
        else if (w.x >= 1) w.x = 0.98f;
        if (w.y < 0) w.y = 0.1f;
        else if (w.y >= 1) w.y = 0.99f;
    }
}

void PrWeapon::CreatePools() {
    const Vec3 at = ShootFXPos ? ShootFXPos->transform().position() : transform().position();
    const Quat rot = ShootFXPos ? ShootFXPos->transform().rotation() : transform().rotation();
    // Relies on the enum order: the projectile types are 0 to 3, so Melee and Laser fail this
    // test. A Melee weapon gets no pool at all.
    if (Type <= RocketLauncher && usePooling) {
        GameObject* parent = world().CreateObject(WeaponName + "_Bullets");
        BulletsParent = parent;
        GameBullets.clear();
        if (!BulletPrefab) return;
        // Bullets counts projectiles, not shots. With 5 per shot and a magazine of 10 this makes
        // 50 objects, although that magazine holds only two shots, which leaves room for
        // projectiles still in flight after a reload.
        const int count = BulletsPerShoot * Bullets;
        // A negative count cast to size_t would become a huge reservation; clamped to 0 it
        // reserves nothing, and the loop below does not run.
        GameBullets.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            GameObject* b = world().Instantiate(*BulletPrefab, at, rot);
            b->SetActive(false);
            b->SetName(WeaponName + "_Bullet_" + std::to_string(i));
            b->transform().SetParent(&parent->transform());
            if (auto* bullet = b->GetComponent<PrBullet>()) {
                // Copied once, here. FireProjectile does not refresh it, so the team has to be
                // settled before the pool is made.
                bullet->team = team;
                bullet->usePooling = true;
                bullet->InitializePooling();
            }
            GameBullets.push_back(b);
        }
    } else if (Type == Laser) {
        GameObject* beams = world().CreateObject(WeaponName + "_Beams");
        beamsParent_ = beams;
        actualBeams.clear();
        actualLaserHits.clear();
        // One beam, and one impact effect, per beam of a single shot; the next shot reuses them.
        // Either list stays empty when its template is not set, and FireBeam allows for that.
        for (int i = 0; i < BulletsPerShoot; ++i) {
            if (laserBeamPrefab) {
                GameObject* beam = world().Instantiate(*laserBeamPrefab, at, rot);
                beam->SetActive(false);
                beam->SetName(WeaponName + "_Beam_" + std::to_string(i));
                beam->transform().SetParent(&beams->transform());
                if (auto* laser = beam->GetComponent<PrWeaponLaserBeam>())
                    laser->InitializeLine(laserWidthFactor, ShootFXPos.get());
                actualBeams.push_back(beam);
            }
            if (laserHitVFX) {
                GameObject* hit = world().Instantiate(*laserHitVFX, at, rot);
                hit->SetActive(false);
                hit->SetName(WeaponName + "_Beam_Hit_" + std::to_string(i));
                hit->transform().SetParent(&beams->transform());
                actualLaserHits.push_back(hit);
            }
        }
        // Gives a turret's laser its own ShootTarget, which FireBeam uses as the end point of a
        // beam that hits nothing.
        if (turretWeapon) ShootTarget = world().CreateObject("ShootTarget", &gameObject());
    }
}

void PrWeapon::FindCamera() { playerCamera = CameraShakes::FindPlayerCamera(world(), true); }

void PrWeapon::OnDestroy() {
    // The holders are created as separate objects, not under the weapon, so they have to be
    // destroyed explicitly or the pools would outlive it.
    if (BulletsParent) world().Destroy(BulletsParent.get());
    if (beamsParent_) world().Destroy(beamsParent_.get());
}

// --- shooting ---------------------------------------------------------------------------------

void PrWeapon::Shoot() {
    if (isPlayerWeapon()) {
        AutoAim();
    } else {
        // An enemy's or turret's weapon without a target does nothing at all, not even a click.
        // With a target it aims 1.5 above the target's origin.
        if (!AIEnemyTarget) return;
        FinalTarget = AIEnemyTarget->transform().position() + Vec3(0, 1.5f, 0);
    }
    if (ActualBullets > 0) {
        PlayShotSound();
    } else if (!Reloading && Audio && !ShootEmptySFX.empty()) {
        Audio->PlayOneShot(ShootEmptySFX);
    }
    // Degrees between neighbouring projectiles of the fan. The test avoids dividing by zero when
    // BulletsPerShoot is 0, in which case the loop below fires nothing.
    const float step = BulletsPerShoot != 0 ? radialAngleDirection / static_cast<float>(BulletsPerShoot) : 0.0f;
    float fan = 0;
    for (int i = 0; i < BulletsPerShoot; ++i) {
        AimMuzzle(i, fan, step);
        if (Type == Laser) {
            FireBeam();
        } else if (BulletPrefab && ShootFXPos && !Reloading) {
            // FireProjectile dereferences ShootFXPos and, without pooling, BulletPrefab, so both
            // must be tested before this call. Reloading is tested on every pass because an
            // earlier projectile of the same shot may have emptied the magazine and started a
            // reload.
            FireProjectile();
        }
        UpdateWeaponGUI();
        // Zero means that no enemy was found. Without this reset the next AutoAim would take the
        // old position for a fresh find and keep aiming there. The remaining projectiles are not
        // affected, since they aim at FinalTarget.
        EnemyTargetAuto = Vec3(0);
    }
}

void PrWeapon::AimMuzzle(int, float& fan, float step) {
    if (!ShootFXPos) return;
    Transform& muzzle = ShootFXPos->transform();
    const Vec3 from = Player ? Player->transform().position() : transform().position();
    // The spread grows with distance, which keeps the angular error roughly constant: AccDiv 5 at
    // 20 metres gives up to 5 * 20 / 100 = 1 metre on each axis.
    const float d = math::Distance(from, FinalTarget);
    Random& rnd = world().random();
    // Three separate statements fix the order of the random draws; C++ leaves the evaluation order
    // of call arguments open, so drawing inside the Vec3 call could give a different sequence.
    const float rx = rnd.Range(-AccDiv, AccDiv);
    const float ry = rnd.Range(-AccDiv, AccDiv);
    const float rz = rnd.Range(-AccDiv, AccDiv);
    muzzle.LookAt(FinalTarget + Vec3(rx, ry, rz) * (d / 100.0f));
    if (BulletsPerShoot >= 2 && radialAngleDirection > 0) {
        // Centres the fan on the aim. With 30 degrees and 3 projectiles, step is 10 and the yaws
        // are 0 - 15 + 5 = -10, then 0, then 10. The LookAt above starts afresh each time, so the
        // yaws do not add up.
        muzzle.Rotate(Vec3(0, fan - radialAngleDirection / 2 + step / 2, 0), Space::Self);
        fan += step;
    }
}

void PrWeapon::AutoAim() {
    if (Player) {
        const Transform& owner = Player->transform();
        const Vec3 ownerPos = owner.position();
        const Vec3 ownerFwd = owner.forward();
        // Also a ceiling on the search: an enemy 100 metres away or more is ignored even if
        // AutoAimDistance is larger.
        float best = 100;
        scratch_.clear();
        world().FindGameObjectsWithTag(tags::Enemy, scratch_);
        for (GameObject* enemy : scratch_) {
            DamageTarget ai = DamageTargets::Find(*enemy, TargetKind::EnemyAI);
            if (!ai) continue;
            const Vec3 v = enemy->transform().position() - ownerPos;
            const float dist = math::Magnitude(v);
            // The enemy must be inside the cone around the owner's forward, within range, alive
            // and nearer than the best so far, so the nearest suitable one wins whatever the
            // search order.
            if (math::Angle(ownerFwd, v) <= AutoAimAngle && dist < AutoAimDistance && dist < best && !ai.dead()) {
                best = dist;
                EnemyTargetAuto = enemy->transform().position() + Vec3(0, 1, 0);
            }
        }
        // These are raw pointers, so they are dropped at once; the objects may be gone by the next
        // search.
        scratch_.clear();
    }
    // An enemy found takes precedence over the owner's aim point. With neither, FinalTarget keeps
    // its last value.
    if (EnemyTargetAuto != Vec3(0)) {
        FinalTarget = EnemyTargetAuto;
        if (ShootFXPos) ShootFXPos->transform().LookAt(FinalTarget);
    } else if (ShootTarget) {
        const Vec3 aim = ShootTarget->transform().position();
        if (ShootFXPos) ShootFXPos->transform().LookAt(aim);
        FinalTarget = aim;
    }
}

void PrWeapon::FireProjectile() {
    // Stops a fan when the rounds run out and no reload could start. With 10 rounds and 3 per
    // shot, the fourth shot fires only one projectile.
    if (ActualBullets < 1) return;
    Transform& muzzle = ShootFXPos->transform();
    PrBullet* bullet = nullptr;
    if (usePooling) {
        if (GameBullets.empty()) return;
        // The index is a public field, so it is brought back into range before use. The pool is a
        // ring: the next slot is taken even if its projectile is still flying.
        if (ActualGameBullet < 0 || ActualGameBullet >= static_cast<int>(GameBullets.size())) ActualGameBullet = 0;
        GameObject* b = GameBullets[static_cast<size_t>(ActualGameBullet)].get();
        if (!b) return;  // a pooled projectile destroyed by someone else
        b->transform().SetPositionAndRotation(muzzle.position(), muzzle.rotation());
        WeaponPhysics::SetBodyLive(*b, true);
        bullet = b->GetComponent<PrBullet>();
        if (bullet) {
            bullet->timeToLive = bulletTimeToLive;
            bullet->ResetPooling();
        }
        b->SetActive(true);
        if (++ActualGameBullet >= static_cast<int>(GameBullets.size())) ActualGameBullet = 0;
        // Scales from OriginalScale, not the current scale; otherwise BulletSize would be applied
        // again on every reuse and a factor of 2 would become 4, then 8.
        if (bullet) bullet->transform().SetLocalScale(bullet->OriginalScale * BulletSize);
    } else {
        GameObject* b = world().Instantiate(*BulletPrefab, muzzle.position(), muzzle.rotation());
        bullet = b->GetComponent<PrBullet>();
        if (bullet) bullet->usePooling = false;
        b->SetActive(true);
        WeaponPhysics::SetBodyLive(*b, true);
        if (bullet) bullet->timeToLive = bulletTimeToLive;
    }
    PlayMuzzle();
    if (bullet) {
        // Copied on every shot, so statistics changed after the pool was made take effect from the
        // next projectile.
        bullet->shooter = Shooter();
        bullet->Damage = BulletDamage;
        bullet->temperatureMod = tempModFactor;
        bullet->BulletSpeed = BulletSpeed;
        bullet->BulletAccel = BulletAccel;
    }
    FinishShot();
}

void PrWeapon::FireBeam() {
    // Unlike FireProjectile, this makes all its own checks, because Shoot calls it for a laser
    // without any.
    if (actualBeams.empty() || !ShootFXPos || Reloading || ActualBullets < 1) return;
    if (ActualGameBullet < 0 || ActualGameBullet >= static_cast<int>(actualBeams.size())) ActualGameBullet = 0;
    // Kept because ActualGameBullet moves on before the end; the beam and its impact effect share
    // this index.
    const size_t slot = static_cast<size_t>(ActualGameBullet);
    Transform& muzzle = ShootFXPos->transform();
    const Vec3 origin = muzzle.position();
    const Vec3 dir = muzzle.forward();
    PrWeaponLaserBeam* laser = nullptr;
    if (GameObject* beam = actualBeams[slot].get()) {
        beam->transform().SetPositionAndRotation(origin, muzzle.rotation());
        beam->SetActive(true);
        laser = beam->GetComponent<PrWeaponLaserBeam>();
        if (laser) laser->Activate(laserLiveTime);
    }
    // Flying projectiles and "Ignore Raycast" never stop a beam, as they never stop a bullet.
    WeaponRayHit hit;
    const bool didHit = WeaponPhysics::Raycast(world(), origin, dir, INFINITY, WeaponPhysics::ProjectileRayMask(world()), hit);
    // A beam that hits nothing still needs an end: 1.2 above ShootTarget if there is one,
    // otherwise a point just ahead of the muzzle.
    const Vec3 end = didHit ? hit.point : (ShootTarget ? ShootTarget->transform().position() + Vec3(0, 1.2f, 0) : origin + dir);
    if (laser) laser->SetPositions(origin, end);
    bool impactShown = true;
    if (didHit) {
        GameObject& target = *hit.object;
        TargetKind kind;
        if (DamageTargets::KindOfTag(target.tag(), kind)) {
            DamageTarget t = DamageTargets::Find(target, kind);
            // Targets of the weapon's own team take no damage, but they still stop the beam and
            // show the impact effect.
            if (t && t.team() != team) {
                if (kind != TargetKind::Destroyable) {
                    GameObject* fx = generatesBloodDamage ? t.damageFX() : nullptr;  // read before the hit may kill
                    DeliverHit(target, {BulletDamage, team, hit.point, tempModFactor, generatesBloodDamage, true, Shooter()});
                    if (fx) {
                        world().Instantiate(*fx, hit.point, math::LookRotation(hit.normal));
                        // The target's own damage effect replaces the beam's impact effect, so the
                        // two are not shown together.
                        impactShown = false;
                    }
                } else {
                    // A destroyable always bleeds its debris under a beam, and is pushed into itself.
                    DeliverHit(target, {BulletDamage, team, hit.point, tempModFactor, true, false, Shooter()});
                    WeaponPhysics::AddForceAtPosition(target, hit.normal * world().random().Range(-400.0f, -200.0f),
                                                      hit.point);
                }
            }
        }
    }
    // The size test covers a weapon without laserHitVFX, whose list is empty. The effect is also
    // shown at the beam's end after a miss.
    if (impactShown && slot < actualLaserHits.size())
        if (GameObject* fx = actualLaserHits[slot].get()) {
            fx->SetActive(true);
            const Quat facing = didHit ? math::LookRotation(hit.normal)
                                       : (ShootTarget ? ShootTarget->transform().rotation() : muzzle.rotation());
            fx->transform().SetPositionAndRotation(end, facing);
            if (auto* ps = fx->GetComponentInChildren<ParticleSystem>(true)) ps->Play(true);
        }
    ++ActualGameBullet;
    PlayMuzzle();
    if (ActualGameBullet >= static_cast<int>(actualBeams.size())) ActualGameBullet = 0;
    FinishShot();
}

// Runs once per projectile or beam, not once per shot, so a shot of 5 takes 5 rounds and shakes
// the camera 5 times.
void PrWeapon::FinishShot() {
    StartLight();
    ActualBullets -= 1;
    if (playerCamera) playerCamera->Shake(AIWeapon ? shootShakeFactor * 0.5f : shootShakeFactor, 0.2f);
    // Both firing paths refuse to fire below 1 round, so the count passes through exactly 0 and
    // the reload is requested once per magazine.
    if (ActualBullets == 0) Reload();
}

void PrWeapon::PlayShotSound() {
    const size_t n = ShootSFX.size();
    if (n == 0) return;
    // The result indexes ShootSFX, so the integer Range has to exclude its upper bound: with 3
    // clips the valid values are 0 to 2.
    const size_t clip = n == 1 ? 0 : static_cast<size_t>(world().random().Range(0, static_cast<int>(n)));
    if (Audio) Audio->PlayOneShot(ShootSFX[clip]);
    if (!AIWeapon && Player) Player->SendMessage(msg::MakeNoise, shootingNoise, true);
}

void PrWeapon::PlayMuzzle() {
    if (!Muzzle) return;
    // Takes the weapon's rotation, not that of the muzzle point, which AimMuzzle has just turned
    // by spread and fan.
    Muzzle->transform().SetRotation(transform().rotation());
    Muzzle->SetActive(true);
    if (auto* ps = Muzzle->GetComponentInChildren<ParticleSystem>(true)) ps->Play(true);
}

void PrWeapon::StartLight() {
    if (!ShootFXLight) return;
    if (auto* anim = ShootFXLight->gameObject().GetComponent<PrLightAnimator>()) anim->AnimateLight(true);
}

// --- melee ------------------------------------------------------------------------------------

Hit PrWeapon::MeleeHit(const Vec3& from) const {
    // A blade carries no heat; even a destroyable is told the striker's team.
    return {meleeDamage, team, from, std::nullopt, true, true, Shooter()};
}

// Makes two independent searches, first characters and then destroyables, so one strike can hit
// both. Targets are gathered first and struck afterwards, so no hit lands while a search list is
// being walked.
void PrWeapon::AttackMelee() {
    PlayShotSound();
    PlayMuzzle();
    StartLight();
    meleeFinalTarget.clear();
    if (!Player) return;
    const Transform& owner = Player->transform();
    const Vec3 ownerPos = owner.position();
    const Vec3 ownerFwd = owner.forward();
    auto inReach = [&](GameObject& c, float& dist) {
        const Vec3 v = c.transform().position() - ownerPos;
        dist = math::Magnitude(v);
        // Reach is the half-space in front of the owner, measured to the object's origin and not
        // to its surface.
        return math::Angle(ownerFwd, v) <= 90.0f && dist < MeleeRadius;
    };
    float nearest = 100;
    for (Name tag : {tags::Enemy, tags::Player}) {
        scratch_.clear();
        world().FindGameObjectsWithTag(tag, scratch_);
        for (GameObject* c : scratch_) {
            float dist = 0;
            if (!inReach(*c, dist)) continue;
            DamageTarget t = DamageTargets::Find(*c, TargetKind::EnemyAI);
            // The tag does not decide the kind: each candidate is tried as an enemy AI first and
            // then as a character.
            if (!t) t = DamageTargets::Find(*c, TargetKind::Character);
            if (!t || t.dead()) continue;
            if (dist < nearest && t.team() != team) {
                meleeFinalTarget.push_back(c);
                nearest = dist;
            }
        }
    }
    // Starts again from the ceiling, so a character close by does not shut out a destroyable
    // further away.
    nearest = 100;
    scratch_.clear();
        world().FindGameObjectsWithTag(tags::Destroyable, scratch_);
    for (GameObject* c : scratch_) {
        float dist = 0;
        if (inReach(*c, dist) && dist < nearest) {
            meleeFinalTarget.push_back(c);
            nearest = dist;
        }
    }
    scratch_.clear();
    const Vec3 from = ShootFXPos ? ShootFXPos->transform().position() : transform().position();
    for (size_t i = 0; i < meleeFinalTarget.size(); ++i) {
        GameObject* t = meleeFinalTarget[i].get();
        // An earlier hit of this strike may have destroyed this target, which leaves the Ref
        // empty.
        if (!t) continue;
        DeliverHit(*t, MeleeHit(from));
    }
}

void PrWeapon::AIAttackMelee(const Vec3& playerPos, GameObject* targetGO) {
    PlayShotSound();
    PlayMuzzle();
    StartLight();
    const Vec3 from = ShootFXPos ? ShootFXPos->transform().position() : transform().position();
    // Sound and flash have already played, so a miss is still seen and heard. Reach is measured
    // from the muzzle to a point 1 metre above playerPos, and a distance of exactly MeleeRadius
    // counts as a hit.
    if (!targetGO || math::Distance(playerPos + Vec3(0, 1, 0), from) > MeleeRadius) return;
    DeliverHit(*targetGO, MeleeHit(from));
}

// --- reload -----------------------------------------------------------------------------------

void PrWeapon::Reload() {
    // The unlimited case is read from Clips, which reloading does not change, so ActualClips may
    // go on falling below -1 without blocking a reload.
    if (!(ActualClips > 0 || Clips == -1)) return;
    // An AI turret's weapon spends no magazine. For others it is spent here, at the start, so a
    // second call during a reload takes another one and restarts the timer.
    if (!(AIWeapon && turretWeapon)) {
        if (useQuickReload) gameObject().SendMessageUpwards(msg::QuickReloadActive, true);
        ActualClips -= 1;
    }
    if (playReloadAnim && !turretWeapon && !AIWeapon) SetOwnerReloading(true);
    Reloading = true;
    if (Audio && !ReloadSFX.empty()) Audio->PlayOneShot(ReloadSFX);
    ActualReloadTime = 0;
}

void PrWeapon::Update() {
    if (!Reloading) return;
    ActualReloadTime += world().time().deltaTime;
    if (useQuickReload && isPlayerWeapon()) {
        if (HUDquickRelaodMarker && ReloadTime != 0) {
            Transform& m = HUDquickRelaodMarker->transform();
            Vec3 p = m.localPosition();
            // Maps elapsed time onto the bar: 0.5 s into a 2 s reload puts the marker at 0.5 * 46
            // / 2 = 11.5.
            p.x = ActualReloadTime * kReloadBarLength / ReloadTime;
            m.SetLocalPosition(p);
        }
        // Recomputed each frame, so the window closes by itself. With the fractions 0.5 and 0.7
        // and a 2 s reload it is open from 1.0 s to 1.4 s.
        quickReloadActive = HUDquickReloadTimes.x * ReloadTime <= ActualReloadTime &&
                            ActualReloadTime <= HUDquickReloadTimes.y * ReloadTime;
    }
    if (ActualReloadTime >= ReloadTime) PositiveReload();
}

void PrWeapon::PositiveReload() {
    Reloading = false;
    if (Audio && !ReloadDoneSFX.empty() && isPlayerWeapon()) Audio->PlayOneShot(ReloadDoneSFX);
    ActualReloadTime = 0;
    gameObject().SendMessageUpwards(msg::EndReload);
    // The magazine is set, not topped up: 4 rounds left of 10 become 10, not 14.
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

void PrWeapon::TryQuickReload() {
    if (!quickReloadActive) return;
    PositiveReload();
    // Cleared by hand, because Update returns early once Reloading is false and would leave the
    // flag set.
    quickReloadActive = false;
}

void PrWeapon::CancelReload() {
    Reloading = false;
    if (playReloadAnim) SetOwnerReloading(false);
    gameObject().SendMessageUpwards(msg::EndReload);
    ActualReloadTime = 0;
}

// Starts the same timer as Reload, and Update finishes it, but it neither tests nor spends
// magazines.
void PrWeapon::AIReload() {
    gameObject().SendMessageUpwards(msg::StartReload);
    Reloading = true;
    if (Audio && !ReloadSFX.empty()) Audio->PlayOneShot(ReloadSFX);
    ActualReloadTime = 0;
}

// Refills the count only; Reloading and the timer are left alone, so a reload in progress still
// runs to its end in Update.
void PrWeapon::WeaponEndReload() {
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

void PrWeapon::LoadAmmo(int LoadType) {
    // LoadType divides the starting magazines in whole numbers: with Clips 3, a value of 1 gives
    // 3, 2 gives 1 and 4 gives 0. Zero would divide by zero, so it stands for no spare magazines.
    ActualClips = LoadType == 0 ? 0 : Clips / LoadType;
    ActualBullets = Bullets;
    UpdateWeaponGUI();
}

void PrWeapon::SetOwnerReloading(bool on) {
    if (Player) WeaponHud::SetAnimatorBool(*Player, kReloadingParam, on);
}

// --- HUD and laser ----------------------------------------------------------------------------

void PrWeapon::UpdateWeaponGUI() {
    if (AIWeapon || Type == Melee || !updateHUD) return;
    WriteHUD();
}

// Unlike the version without an argument, this does not look at updateHUD. The name goes to the
// first child of the picture for which SetText succeeds.
void PrWeapon::UpdateWeaponGUI(GameObject* weapPic) {
    if (AIWeapon || Type == Melee) return;
    WriteHUD();
    HUDWeaponPicture = weapPic;
    if (weapPic)
        for (Transform* c : weapPic->transform().children())
            if (WeaponHud::SetText(c->gameObject(), WeaponName)) break;
}

void PrWeapon::WriteHUD() {
    if (HUDWeaponBullets) WeaponHud::SetNumber(*HUDWeaponBullets, ShotsLeft());
    if (HUDWeaponClips) WeaponHud::SetNumber(*HUDWeaponClips, ActualClips);
    // The casts keep the fraction: 7 of 10 rounds would be 0 in integer division. An empty
    // magazine size skips the bar instead of dividing by zero.
    if (HUDWeaponBulletsBar && Bullets != 0)
        WeaponHud::SetFill(*HUDWeaponBulletsBar, static_cast<float>(ActualBullets) / static_cast<float>(Bullets));
}

void PrWeapon::SetupQuickReload() {
    if (!HUDquickRelaodZone) return;
    Transform& z = HUDquickRelaodZone->transform();
    // Uses the marker's scale, so the zone lines up with it: a window of 0.5 to 0.7 starts at 23
    // and is scaled to 0.2. This expects a zone graphic that is as long as the bar at scale 1 and
    // grows from its left end.
    z.SetLocalPosition(Vec3(HUDquickReloadTimes.x * kReloadBarLength, 0, 0));
    z.SetLocalScale(Vec3(HUDquickReloadTimes.y - HUDquickReloadTimes.x, 1, 1));
}

void PrWeapon::TurnOffLaser() {
    if (LaserSight) LaserSight->SetEnabled(false);
}

void PrWeapon::LateUpdate() {
    if (AIWeapon || !LaserSight || !ShootFXPos || !ShootTarget) return;
    // Points from the muzzle's position to ShootTarget instead of copying the muzzle's rotation,
    // which the last shot left turned by spread and fan. The sight therefore shows the owner's
    // aim, not the auto-aimed target.
    Transform& sight = LaserSight->transform();
    sight.SetPosition(ShootFXPos->transform().position());
    sight.LookAt(ShootTarget->transform().position(), math::Up);
}

}  // namespace rescate
