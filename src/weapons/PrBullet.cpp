/*
 * Runs a projectile from launch to the end of its life. Update moves it, looks ahead with a ray
 * and counts down a lifetime or, for grenades, a fuse; a ray hit or physics contact leads to
 * DestroyBullet, a burnt-out fuse to DestroyGrenade. Both may use Blast for area damage, leave
 * effects and detached pieces behind, and then end the life. For pooled bullets, InitializePooling
 * must record the pieces' poses before ResetPooling can put them back, and alreadyDestroyed blocks
 * further hits between lives.
 */
#include "weapons/PrBullet.h"

#include "effects/PrDestroyTimer.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/TrailRenderer.h"
#include "weapons/CameraShakes.h"
#include "weapons/DamageTargets.h"
#include "weapons/Hit.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponPhysics.h"

namespace rescate {

RESCATE_REFLECT(PrBullet) {
    r.field("isGrenade", &PrBullet::isGrenade)
        .field("explodeTimer", &PrBullet::explodeTimer)
        .field("friendlyFire", &PrBullet::friendlyFire)
        .field("UsePhysicsToTranslate", &PrBullet::UsePhysicsToTranslate)
        .field("UsePhysicsCollisions", &PrBullet::UsePhysicsCollisions)
        .field("team", &PrBullet::team)
        .field("Damage", &PrBullet::Damage)
        .field("HitForce", &PrBullet::HitForce)
        .field("BulletSpeed", &PrBullet::BulletSpeed)
        .field("BulletAccel", &PrBullet::BulletAccel)
        .field("temperatureMod", &PrBullet::temperatureMod)
        .field("fwd", &PrBullet::fwd)
        .field("RadialDamage", &PrBullet::RadialDamage)
        .field("DamageRadius", &PrBullet::DamageRadius)
        .field("RadialForce", &PrBullet::RadialForce)
        .field("cameraShakeFactor", &PrBullet::cameraShakeFactor)
        .field("cameraShakeDuration", &PrBullet::cameraShakeDuration)
        .field("generatesBloodDamage", &PrBullet::generatesBloodDamage)
        .field("DefaultImpactFX", &PrBullet::DefaultImpactFX)
        .field("UseDefaultImpactFX", &PrBullet::UseDefaultImpactFX)
        .field("DefaultImpactDecal", &PrBullet::DefaultImpactDecal)
        .field("DetachOnDie", &PrBullet::DetachOnDie)
        .field("usePooling", &PrBullet::usePooling)
        .field("timeToLive", &PrBullet::timeToLive)
        .field("DetachablePositions", &PrBullet::DetachablePositions)
        .field("DetachableRotations", &PrBullet::DetachableRotations)
        .field("DetachableScales", &PrBullet::DetachableScales)
        .field("OriginalScale", &PrBullet::OriginalScale)
        .field("alreadyDestroyed", &PrBullet::alreadyDestroyed)
        .field("playerCamera", &PrBullet::playerCamera)
        .message<&PrBullet::InitializePooling>("InitializePooling")
        .message<&PrBullet::ResetPooling>("ResetPooling");
}


void PrBullet::Start() {
    // Rays skip what no ray should stop at: the "Ignore Raycast" layer, other projectiles
    // (also skipped by tag) and trigger volumes.
    rayMask_ = WeaponPhysics::ProjectileRayMask(world());
    if (UsePhysicsToTranslate && !isGrenade) WeaponPhysics::AddForce(gameObject(), Vec3(0, 0, BulletSpeed * 10));
    playerCamera = CameraShakes::FindPlayerCamera(world(), false);
}

void PrBullet::Update() {
    const float dt = world().time().deltaTime;
    Transform& t = transform();
    if (!UsePhysicsToTranslate) {
        // Speed is a distance per frame while acceleration is per second: speed 1 with
        // acceleration 2 and a frame of 0.02 s becomes 1.04, and the whole 1.04 is moved this
        // frame. A speed of 0.01 or less is left unaccelerated, so a resting projectile stays at
        // rest.
        if (BulletSpeed > 0.01f) BulletSpeed += BulletAccel * dt;
        fwd = t.forward();
        t.SetPosition(t.position() + fwd * BulletSpeed);
    }
    // fwd is refreshed only by the self-moving branch above. A physics-driven projectile whose fwd
    // is still zero casts no ray and relies on OnCollisionEnter.
    if (fwd != Vec3(0) && !alreadyDestroyed) {
        WeaponRayHit hit;
        // The ray starts at the position already moved to and reaches two steps on, so at speed 1
        // it sees 2 metres ahead and a hit is delivered before the projectile arrives there.
        if (WeaponPhysics::Raycast(world(), t.position(), fwd, 2 * BulletSpeed, rayMask_, hit)) {
            GameObject& other = *hit.object;
            const Name tag = other.tag();
            if (tag != tags::Bullets && tag != tags::MainCamera) DestroyBullet(hit.normal, hit.point, &other, &other, tag);
        }
    }
    if (!isGrenade) {
        timeToLive -= dt;
        if (timeToLive <= 0) EndLife();
        return;
    }
    if (exploded_) return;
    if (explodeTimer > 0) explodeTimer -= dt;
    // The fuse is tested after the countdown, so a grenade whose explodeTimer starts at 0 goes off
    // in its first update. The downward normal is used to orient the decal.
    if (explodeTimer <= 0) DestroyGrenade(Vec3(0, -1, 0), t.position(), nullptr);
}

void PrBullet::OnCollisionEnter(const Collision& collision) {
    // One impact can report several contacts, and a ray may have hit first; the flag lets only the
    // first of them count.
    if (!UsePhysicsCollisions || alreadyDestroyed) return;
    Vec3 normal(0), point(0);
    GameObject* other = WeaponPhysics::CollisionObject(collision, normal, point);
    DestroyBullet(normal, point, other, other, other ? other->tag() : tags::Untagged());
}

// --- hits -------------------------------------------------------------------------------------

void PrBullet::DestroyBullet(const Vec3& HitNormal, const Vec3& HitPos, GameObject*, GameObject* Target, Name HitTag) {
    alreadyDestroyed = true;
    const Vec3 here = transform().position();
    // Radial projectiles give the struck object a push but no direct hit; Blast deals the damage,
    // so the target is not hurt twice.
    if (RadialDamage) {
        if (Target) WeaponPhysics::AddForceAtPosition(*Target, HitNormal * -HitForce, HitPos);
        // The body is switched off only once the impact has been read, before the blast pushes
        // objects around.
        WeaponPhysics::SetBodyLive(gameObject(), false);
        Blast(false);
        if (playerCamera) playerCamera->ExplosionShake(cameraShakeFactor, cameraShakeDuration);
    } else if (Target) {
        TargetKind kind;
        DamageTarget hit;
        // `kind` has a value only if the tag is a combat tag, and `hit` stays empty otherwise, so
        // the code below reads `kind` only behind a test of `hit`.
        if (DamageTargets::KindOfTag(HitTag, kind)) hit = DamageTargets::Find(*Target, kind);
        // A teammate takes no damage, yet still stops the projectile: impact effect, decal and end
        // of life follow below.
        if (hit && hit.team() != team) {
            const bool destroyable = kind == TargetKind::Destroyable;
            GameObject* fx = destroyable ? nullptr : hit.damageFX();  // read before the damage may kill the target
            // temperatureMod is a plain float, so the hit carries a temperature even when it is 0,
            // and ApplyTempMod is sent each time.
            DeliverHit(*Target, {Damage, team, here, temperatureMod, generatesBloodDamage, !destroyable, shooter.get()});
            if (generatesBloodDamage) {
                if (destroyable) {
                    WeaponPhysics::AddForceAtPosition(*Target, HitNormal * -HitForce, HitPos);
                } else if (fx) {
                    world().Instantiate(*fx, HitPos, math::LookRotation(HitNormal));
                    // The target's own effect replaces the default one for this life; ResetPooling
                    // turns the default back on.
                    UseDefaultImpactFX = false;
                }
            }
        }
    }
    if (DefaultImpactFX && UseDefaultImpactFX) world().Instantiate(*DefaultImpactFX, HitPos, math::LookRotation(HitNormal));
    // Decals are kept off characters and enemies but allowed on destroyables and scenery.
    if (DefaultImpactDecal && HitTag != tags::Enemy && HitTag != tags::Player && HitTag != tags::AIPlayer) {
        GameObject* decal = world().Instantiate(*DefaultImpactDecal, HitPos, math::LookRotation(HitNormal));
        Transform& d = decal->transform();
        // Raised slightly along the surface normal so that the decal does not flicker against the
        // surface it lies on.
        d.SetPosition(d.position() + d.forward() * 0.01f);
        // Parented to what was hit, so the mark moves with it and goes away with it.
        if (Target) d.SetParent(&Target->transform());
    }
    // Pieces must leave before EndLife, or they would be hidden or destroyed together with the
    // projectile.
    DetachPieces(false);
    EndLife();
}

void PrBullet::DestroyGrenade(const Vec3& HitNormal, const Vec3& HitPos, GameObject*) {
    // Uses its own flag rather than alreadyDestroyed, because an earlier hit may have set that
    // one; a second call must not blast twice.
    if (exploded_) return;
    exploded_ = true;
    alreadyDestroyed = true;
    // Switched off, not taken off: the grenade keeps its shape and can go back to its pool.
    WeaponPhysics::SetBodyLive(gameObject(), false);
    Blast(true);
    if (DefaultImpactFX && UseDefaultImpactFX)
        world().Instantiate(*DefaultImpactFX, HitPos + Vec3(0, 0.32f, 0), math::Identity);
    if (DefaultImpactDecal) {
        GameObject* decal = world().Instantiate(*DefaultImpactDecal, HitPos, math::LookRotation(HitNormal));
        Transform& d = decal->transform();
        d.SetPosition(d.position() + d.forward() * 0.01f);
    }
    if (playerCamera) playerCamera->ExplosionShake(cameraShakeFactor, cameraShakeDuration);
    DetachPieces(true);
    world().Destroy(&gameObject());
}

// Hurts each target in the radius by the full Damage, with no falloff over distance. Targets of
// the projectile's own team are spared, except as noted below.
void PrBullet::Blast(bool grenade) {
    const Vec3 here = transform().position();
    WeaponPhysics::OverlapSphere(world(), here, DamageRadius, overlap_);
    // Handles, because a message may kill a target and take it away.
    found_.clear();
    for (GameObject* go : overlap_) found_.emplace_back(go);
    for (const Ref<GameObject>& ref : found_) {
        GameObject* hitObj = ref.get();
        if (!hitObj) continue;
        GameObject& obj = *hitObj;
        const Name tag = obj.tag();
        TargetKind kind;
        if (!DamageTargets::KindOfTag(tag, kind)) continue;
        DamageTarget t = DamageTargets::Find(obj, kind);
        if (!t) continue;
        // Friendly fire applies to grenades and to characters only: a team 1 grenade hurts a team
        // 1 character, while a team 1 enemy AI or destroyable is spared, as is everyone on team 1
        // when a rocket explodes.
        const bool sameTeamHit = grenade && friendlyFire && kind == TargetKind::Character;
        if (t.team() == team && !sameTeamHit) continue;
        // Pushed before the damage goes out, while the target surely still exists. The force
        // reaches three times as far as the damage radius, but only objects inside the damage
        // radius get here.
        WeaponPhysics::AddExplosionForce(obj, RadialForce, here, 3 * DamageRadius);
        DeliverHit(obj, {Damage, team, here, temperatureMod, true, kind != TargetKind::Destroyable, shooter.get()});
    }
    // Both lists are members kept for their capacity; clearing them drops the handles and frees
    // overlap_ for the player search below.
    found_.clear();
    overlap_.clear();
    // Players near the blast feel it, whoever it hurt.
    const float reach = 3 * DamageRadius;
    world().FindGameObjectsWithTag(tags::Player, overlap_);
    for (GameObject* p : overlap_) {
        const float d = math::Distance(p->transform().position(), here);
        // Strength falls linearly to 0 at the edge: with a radius of 3 the reach is 9, so a player
        // 4.5 away gets 0.5 and one at 9 gets no message.
        if (d < reach) p->SendMessage(msg::NearbyExplosion, 1.0f - d / reach);
    }
    overlap_.clear();
}

// Grenade pieces go to the scene root with a new timer, as the grenade itself is destroyed. Bullet
// pieces become siblings of the bullet and only wake a timer they already have, normally the one
// InitializePooling prepared.
void PrBullet::DetachPieces(bool toRoot) {
    for (const Ref<GameObject>& ref : DetachOnDie) {
        GameObject* piece = ref.get();
        if (!piece) continue;
        if (toRoot) {
            piece->transform().SetParent(nullptr, true);
            auto* timer = piece->AddComponent<PrDestroyTimer>();
            timer->DestroyTime = 10;
        } else {
            piece->transform().SetParent(transform().parent(), true);
            if (auto* timer = piece->GetComponent<PrDestroyTimer>()) {
                timer->SetEnabled(true);
                timer->DestroyTime = 10;
            }
        }
    }
}

// A pooled projectile is just deactivated and keeps its state, so it needs ResetPooling before its
// next flight.
void PrBullet::EndLife() {
    if (usePooling) gameObject().SetActive(false);
    else world().Destroy(&gameObject());
}

// --- pooling ----------------------------------------------------------------------------------

void PrBullet::InitializePooling() {
    if (!DetachOnDie.empty() && !isGrenade) {
        DetachablePositions.clear();
        DetachableRotations.clear();
        DetachableScales.clear();
        for (const Ref<GameObject>& ref : DetachOnDie) {
            GameObject* piece = ref.get();
            const Transform* t = piece ? &piece->transform() : nullptr;
            // An empty piece still gets a placeholder pose, because the three lists are matched to
            // DetachOnDie by index.
            DetachablePositions.push_back(t ? t->localPosition() : Vec3(0));
            DetachableRotations.push_back(t ? t->localRotation() : math::Identity);
            DetachableScales.push_back(t ? t->localScale() : Vec3(1));
            if (!piece) continue;
            auto* timer = piece->GetComponent<PrDestroyTimer>();
            if (!timer) timer = piece->AddComponent<PrDestroyTimer>();
            timer->UseObjectPooling = true;
            // Kept off while the piece rides on the projectile; DetachPieces starts it when the
            // piece is left behind.
            timer->SetEnabled(false);
        }
    }
    OriginalScale = transform().localScale();
}

void PrBullet::ResetPooling() {
    alreadyDestroyed = false;
    UseDefaultImpactFX = true;
    if (isGrenade) return;
    for (size_t i = 0; i < DetachOnDie.size(); ++i) {
        GameObject* piece = DetachOnDie[i].get();
        // Pieces without a recorded pose are left where they are, which covers a reset without
        // InitializePooling or a list that has grown since.
        if (!piece || i >= DetachablePositions.size()) continue;
        Transform& t = piece->transform();
        // The world pose need not be kept here, since the recorded local pose overwrites it right
        // after.
        if (t.parent() != &transform()) t.SetParent(&transform(), false);
        t.SetLocalPositionAndRotation(DetachablePositions[i], DetachableRotations[i]);
        t.SetLocalScale(DetachableScales[i]);
        if (auto* timer = piece->GetComponent<PrDestroyTimer>()) timer->SetEnabled(false);
    }
    // Clearing the trails drops points from the last flight, which would otherwise draw a streak
    // from the old impact to the new muzzle.
    for (Transform* c : transform().children())
        if (auto* trail = c->gameObject().GetComponentInChildren<TrailRenderer>(true)) trail->Clear();
}

}  // namespace rescate
