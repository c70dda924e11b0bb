/*
 * A turret that mounts a weapon on a slot, picks targets from those inside its trigger zone and
 * turns the slot to shoot at them. Start creates and sets up the weapon, and the trigger callbacks
 * keep the list of candidates. Each frame Update checks that list for death, angle, distance and
 * line of sight, then aims and fires; LateUpdate then moves the weapon for its shooting animation.
 * The flags for players and enemies decide the targets, the team and the colour of the area. When
 * its health runs out the turret stays in place, switched off.
 */
#include "weapons/PrTurret.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/DamageLooks.h"
#include "weapons/DamageTargets.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponPhysics.h"

RESCATE_ENUM_NAMES(rescate::PrTurret::turretState, "Idle", "ChasingTarget", "Shooting", "Dead");

namespace rescate {

namespace {
const Name kAngle{"_Angle"};
const Name kBaseColor{"_BaseColor"};

// Projectiles and beams find a destroyable turret, and its team, through this.
const bool kRegistered = [] {
    TargetAccess a;
    a.cls = &PrTurret::StaticClass();
    a.kind = TargetKind::Destroyable;
    // Team and death are asked for at the moment of use, so a change in the turret's state counts
    // at once without registering again.
    a.team = [](const Behaviour& b) { return static_cast<const PrTurret&>(b).team(); };
    a.dead = [](const Behaviour& b) { return static_cast<const PrTurret&>(b).actualState == PrTurret::Dead; };
    DamageTargets::Register(a);
    return true;
}();

// Whether a target of the list has died, as its own behaviour says.
bool TargetDead(const GameObject& go) {
    // The first kind found on the object gives the answer. An object that is neither counts as
    // alive, so it stays a target until it leaves or is destroyed.
    for (TargetKind k : {TargetKind::Character, TargetKind::EnemyAI})
        if (DamageTarget t = DamageTargets::Find(go, k)) return t.dead();
    return false;
}
}  // namespace

RESCATE_REFLECT(PrTurret) {
    (void)kRegistered;
    r.field("isActive", &PrTurret::isActive)
        .field("actualState", &PrTurret::actualState)
        .field("awarnessDistance", &PrTurret::awarnessDistance)
        .field("rotationSpeed", &PrTurret::rotationSpeed)
        .field("rotationLimit", &PrTurret::rotationLimit)
        .field("timeLimit", &PrTurret::timeLimit)
        .field("actualTimeLimit", &PrTurret::actualTimeLimit)
        .field("initialRot", &PrTurret::initialRot)
        .field("attackPlayers", &PrTurret::attackPlayers)
        .field("attackEnemies", &PrTurret::attackEnemies)
        .field("weaponSlot", &PrTurret::weaponSlot)
        .field("weapon", &PrTurret::weapon)
        .field("Target", &PrTurret::Target)
        .field("weaponComp", &PrTurret::weaponComp)
        .field("weaponGO", &PrTurret::weaponGO)
        .field("overrideWeaponStats", &PrTurret::overrideWeaponStats)
        .field("bulletDamage", &PrTurret::bulletDamage)
        .field("bulletSpeed", &PrTurret::bulletSpeed)
        .field("bulletAccel", &PrTurret::bulletAccel)
        .field("fireRate", &PrTurret::fireRate)
        .field("clipSize", &PrTurret::clipSize)
        .field("reloadTime", &PrTurret::reloadTime)
        .field("useAnimation", &PrTurret::useAnimation)
        .field("animate", &PrTurret::animate)
        .field("shootingMovement", &PrTurret::shootingMovement)
        .field("movementFactor", &PrTurret::movementFactor)
        .field("animationSpeed", &PrTurret::animationSpeed)
        .field("animationTimer", &PrTurret::animationTimer)
        .field("shootTimer", &PrTurret::shootTimer)
        .field("actualTimer", &PrTurret::actualTimer)
        .field("showArea", &PrTurret::showArea)
        .field("areaMesh", &PrTurret::areaMesh)
        .field("applyColors", &PrTurret::applyColors)
        .field("attackEverythingColor", &PrTurret::attackEverythingColor)
        .field("attackEnemiesColor", &PrTurret::attackEnemiesColor)
        .field("attackPlayerColor", &PrTurret::attackPlayerColor)
        .field("playerGO", &PrTurret::playerGO)
        .field("targetsInRange", &PrTurret::targetsInRange)
        .field("actualTargetPos", &PrTurret::actualTargetPos)
        .field("enemyDead", &PrTurret::enemyDead)
        .field("DebugOn", &PrTurret::DebugOn)
        .field("destroyable", &PrTurret::destroyable)
        .field("health", &PrTurret::health)
        .field("deathVFX", &PrTurret::deathVFX)
        .message<&PrTurret::ChangeState>("ChangeState")
        .message<&PrTurret::ApplyDamage>("ApplyDamage");
}

// A mounted weapon's own team comes first, so that the turret and its shots agree. Without one the
// flags decide: 3 for both, 1 for players only, 0 otherwise.
int PrTurret::team() const {
    if (const PrWeapon* w = weaponComp.get()) return w->team;
    if (attackPlayers && attackEnemies) return 3;
    return attackPlayers ? 1 : 0;
}

void PrTurret::Start() {
    playerGO.clear();
    if (weaponSlot && weapon) {
        Transform& slot = weaponSlot->transform();
        // The weapon hangs under the slot, so turning the slot in Update turns the weapon with it.
        GameObject* w = world().Instantiate(*weapon, slot.position(), slot.rotation(), &slot);
        weaponGO = w;
        weaponComp = w->GetComponent<PrWeapon>();
        if (PrWeapon* wc = weaponComp.get()) {
            wc->Player = &gameObject();
            // The weapon gets the same Target object that Update moves onto the chosen victim.
            wc->AIEnemyTarget = Target;
            wc->AIWeapon = true;
            wc->turretWeapon = true;
            if (attackPlayers && attackEnemies) wc->team = 3;
            else if (attackPlayers) wc->team = 1;
            else if (attackEnemies) wc->team = 0;
        }
        // The resting direction, to which Update turns the slot back while idle.
        initialRot = slot.rotation();
        // Ties the trigger zone to awarnessDistance, the same figure that limits the choice of
        // target in Update.
        if (auto* zone = GetComponent<SphereCollider>()) zone->SetRadius(awarnessDistance);
        if (overrideWeaponStats) OverrideWeaponParameters();
        // Read after the override, so that the turret's clock follows the rate in force: were the
        // order reversed, an overridden fireRate would not reach shootTimer. The clock also starts
        // full, which delays the first shot.
        if (PrWeapon* wc = weaponComp.get()) actualTimer = shootTimer = wc->FireRate;
    }
    if (areaMesh) SetAreaVisuals(showArea);
}

void PrTurret::OverrideWeaponParameters() {
    PrWeapon* w = weaponComp.get();
    if (!w) return;
    w->FireRate = fireRate;
    w->BulletDamage = bulletDamage;
    w->BulletSpeed = bulletSpeed;
    w->BulletAccel = bulletAccel;
    w->Bullets = clipSize;
    w->ReloadTime = reloadTime;
}

void PrTurret::SetAreaVisuals(bool active) {
    Renderer* area = areaMesh.get();
    if (!area) return;
    const float d = awarnessDistance;
    // The distance is a radius and the scale a full width: 10 gives 20.
    area->transform().SetLocalScale(Vec3(2 * d));
    area->SetFloatWherePresent(kAngle, rotationLimit / 2);
    area->SetEnabled(active);
    if (!applyColors) return;
    // A turret that attacks neither side has no colour to show and leaves the materials as they
    // are.
    const Color* c = attackPlayers && attackEnemies ? &attackEverythingColor
                     : attackPlayers                ? &attackPlayerColor
                     : attackEnemies                ? &attackEnemiesColor
                                                    : nullptr;
    if (c)
        for (size_t i = 0; i < area->materialCount(); ++i) area->material(i).SetColor(kBaseColor, *c);
}

bool PrTurret::Attacks(const GameObject& go) const {
    return (attackPlayers && go.tag() == tags::Player) || (attackEnemies && go.tag() == tags::Enemy);
}

void PrTurret::OnTriggerEnter(Collider& other) {
    if (!isActive) return;
    GameObject& go = other.gameObject();
    if (!Attacks(go)) return;
    playerGO.emplace_back(&go);
    targetsInRange = true;
}

void PrTurret::OnTriggerExit(Collider& other) {
    if (!isActive) return;
    GameObject& go = other.gameObject();
    if (!Attacks(go)) return;
    auto it = std::find_if(playerGO.begin(), playerGO.end(), [&](const Ref<GameObject>& r) { return r.get() == &go; });
    if (it != playerGO.end()) playerGO.erase(it);
    PruneGone();
    // The chase is dropped here only when nobody is left; otherwise Update chooses again among the
    // rest.
    if (playerGO.empty()) {
        targetsInRange = false;
        DropChase();
    }
}

void PrTurret::ChangeState() { DropChase(); }

// Targets destroyed inside the zone never leave it; their places go, so that the last one
// leaving still empties the list.
void PrTurret::PruneGone() {
    playerGO.erase(std::remove_if(playerGO.begin(), playerGO.end(), [](const Ref<GameObject>& r) { return !r; }),
                   playerGO.end());
}

void PrTurret::Update() {
    const float dt = world().time().deltaTime;
    // A limit of 0 or less means no limit. The clock counts from the first frame, with or without
    // targets.
    if (timeLimit > 0) {
        actualTimeLimit += dt;
        if (actualTimeLimit >= timeLimit) isActive = false;
    }
    if (!weaponSlot || !isActive) return;
    Transform& slot = weaponSlot->transform();
    const Vec3 from = slot.position();
    if (targetsInRange) {
        // Has to come before the loop below, which dereferences each handle without a check.
        PruneGone();
        if (playerGO.empty()) {
            targetsInRange = false;
            DropChase();
        }
        // Holds the distance to beat, starting at the turret's reach. With a reach of 10, a target
        // at 7 is taken, a later one at 4 replaces it, and one at 9 is passed over.
        float best = awarnessDistance;
        // The turret's own forward, not the slot's, so the arc it covers stays put while the
        // weapon turns.
        const Vec3 fwd = transform().forward();
        for (size_t i = 0; i < playerGO.size(); ++i) {
            GameObject& target = *playerGO[i];
            enemyDead = TargetDead(target);
            if (enemyDead) {
                // Erasing shifts the later entries down by one, so the loop stops here and the
                // rest are looked at in the next frame.
                playerGO.erase(playerGO.begin() + static_cast<long>(i));
                DropChase();
                break;
            }
            // Aims above the target's origin: one standing at height 0 is aimed at 1.6.
            const Vec3 aim = target.transform().position() + Vec3(0, 1.6f, 0);
            const Vec3 v = aim - from;
            // The angle is measured to either side of forward, so the limit is roughly halved: 90
            // allows just under 48.6, a little more than the 45 that SetAreaVisuals passes on for
            // drawing. Written as "not less than" so that an angle that is not a number is turned
            // down too.
            if (!(math::Angle(v, fwd) < rotationLimit * 0.54f)) {
                DropChase();
                continue;
            }
            const float dist = math::Distance(from, aim);
            if (dist >= best) continue;
            WeaponRayHit hit;
            if (!WeaponPhysics::Raycast(world(), from, v, INFINITY, WeaponPhysics::ProjectileRayMask(world()), hit))
                continue;
            // What the ray meets first decides: a wall in between ends the chase. It need not be
            // this very target, as another one the turret attacks, standing in front, passes as
            // well.
            if (Attacks(*hit.object)) {
                actualTargetPos = aim;
                if (Target) Target->transform().SetPosition(target.transform().position());
                actualState = ChasingTarget;
                best = dist;
            } else {
                DropChase();
            }
        }
        if (playerGO.empty()) targetsInRange = false;
    }
    if (actualState == ChasingTarget) {
        const Vec3 look = actualTargetPos - from;
        // A look vector of almost no length has no direction to turn to. The turn covers a share
        // of the remaining angle: speed 5 in a frame of 0.02 seconds closes a tenth of it.
        if (math::Magnitude(look) > 1e-4f) slot.SetRotation(math::Slerp(slot.rotation(), math::LookRotation(look), rotationSpeed * dt));
        if (actualTimer >= 0) {
            actualTimer -= dt;
        } else {
            // The shot falls on the frame after the clock has gone below zero. With shootTimer
            // 0.25 and frames of 0.1 seconds it runs 0.15, 0.05, -0.05, then fires, so one shot
            // every four frames.
            actualTimer = shootTimer;
            if (PrWeapon* w = weaponComp.get()) {
                w->Shoot();
                // Read after Shoot, so that a weapon found reloading gets no shooting movement.
                animate = !w->Reloading;
                if (animate) animationTimer = 0;
            }
        }
        // Keeps only the turn about the vertical, so the weapon stays level however high or low
        // the aim point is.
        slot.SetRotation(math::Euler(0, math::EulerAngles(slot.rotation()).y, 0));
    } else if (actualState == Idle) {
        slot.SetRotation(math::Slerp(slot.rotation(), initialRot, 4 * dt));
    }
}

void PrTurret::LateUpdate() {
    if (!animate || !useAnimation) return;
    if (GameObject* w = weaponGO.get()) {
        Transform& t = w->transform();
        Vec3 p = t.localPosition();
        // The curve replaces the local z outright, while x and y stay as they were. Its value is
        // therefore the weapon's place along the slot, not a shift from where it stood.
        p.z = shootingMovement.Evaluate(animationTimer) * movementFactor;
        t.SetLocalPosition(p);
    }
    animationTimer += world().time().deltaTime * animationSpeed;
    // The limit is in curve time, not seconds: at animationSpeed 4 the movement ends after about
    // half a second. A new shot sets the timer back to 0 and starts it over.
    if (animationTimer > 2) animate = false;
}

void PrTurret::ApplyDamage(int damage) {
    if (!destroyable || actualState == Dead) return;
    health -= damage;
    if (health <= 0) Die();
}

void PrTurret::Die() {
    health = 0;
    // The state is set before the message goes out, so whoever hears it already finds the turret
    // dead. It also makes ApplyDamage ignore later hits, which keeps the effect and the message
    // from coming twice.
    actualState = Dead;
    isActive = false;
    animate = false;
    playerGO.clear();
    targetsInRange = false;
    if (Renderer* area = areaMesh.get()) area->SetEnabled(false);
    if (GameObject* w = weaponGO.get()) w->SetActive(false);
    const Transform& t = transform();
    DamageLooks::Spawn(world(), deathVFX, t.position(), t.rotation(), nullptr, false);
    gameObject().SendMessageUpwards(msg::ActorDestroyed);
}

}  // namespace rescate
