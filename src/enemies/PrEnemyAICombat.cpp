// Movement on the navigation agent, turning, attacks, the weapon and the animation events.
#include <cmath>

#include "enemies/EnemyBodyLink.h"
#include "enemies/PrEnemyAI.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "weapons/PrWeapon.h"

namespace rescate {

namespace {
const Name kSpeed{"Speed"};
const Name kTemperature{"Temperature"};
const Name kAlert{"Alert"};
const Name kCancelAlert{"CancelAlert"};
const Name kShoot{"Shoot"};
const Name kMeleeAttack{"MeleeAttack"};
const Name kMeleeType{"MeleeType"};

Vec3 EyePoint(const GameObject& go) { return go.transform().position() + Vec3(0, PrEnemyAI::kEyeHeight, 0); }
}  // namespace

float PrEnemyAI::SpeedParam() const { return enemyAnimator ? enemyAnimator->GetFloat(kSpeed) : 0; }

// Sends the agent towards goal and sets the pace in one of three ways. With root motion the
// agent's speed is left alone and only the animator is driven; otherwise the agent gets speed +
// 0.8, scaled by the temperature when that is in use. The agent and the animator may each be
// missing.
void PrEnemyAI::MoveForward(float speed, const Vec3& goal) {
    NavMeshAgent* a = agent.get();
    Animator* anim = enemyAnimator.get();
    const float dt = world().time().deltaTime;
    if (a) a->SetDestination(goal);
    if (useRootmotion) {
        if (anim) anim->SetFloat(kSpeed, speed, 0.4f, dt);
        if (vitals.useTemperature && vitals.temperature <= 1 && anim)
            anim->SetFloat(kTemperature, math::Clamp(vitals.temperature, 0.0f, vitals.onFireSpeedFactor));
    } else if (!vitals.useTemperature) {
        if (a) a->speed = speed + 0.8f;
        if (anim) anim->SetFloat(kSpeed, speed, 0.25f, dt);
    } else if (vitals.temperature <= 1) {
        // Cold slows the agent all the way to a halt, but the animation's Speed keeps at least
        // half its value. At speed 2 and temperature 0.25 the agent gets 2.8 * 0.25 = 0.7 and the
        // animator 2 * 0.5 = 1.
        if (a) a->speed = (speed + 0.8f) * math::Clamp01(vitals.temperature);
        if (anim) {
            anim->SetFloat(kSpeed, speed * math::Clamp(vitals.temperature, 0.5f, 1.0f), 0.25f, dt);
            anim->SetFloat(kTemperature, math::Clamp01(vitals.temperature));
        }
    } else if (anim) {
        anim->SetFloat(kTemperature, 1);  // burning: the pace stays as it was
    }
}

// A tower-defence enemy is pinned to one spot and its animation stops at once; the others lose
// their velocity and blend the animation out over time. The destination is kept in both cases, so
// a halt lasts only while this is called or until something else clears the path.
void PrEnemyAI::StopMovement() {
    NavMeshAgent* a = agent.get();
    if (!a) return;
    if (role() == EnemyRole::TowerDefense) {
        // Zero stands for "no spot taken yet": the first stop records where the body is, and later
        // stops put it back there even if it was pushed.
        if (attackPos == Vec3(0)) attackPos = transform().position();
        transform().SetPosition(attackPos);
        a->SetVelocity(Vec3(0));
        if (enemyAnimator) enemyAnimator->SetFloat(kSpeed, 0);
    } else {
        a->SetVelocity(Vec3(0));
        if (enemyAnimator) enemyAnimator->SetFloat(kSpeed, 0, 0.5f, world().time().deltaTime);
    }
}

// Closes a fraction of the remaining turn on each call, so the turn eases out near the target.
// With rotationSpeed 0.1 and temperature 0.5 it covers 5% of what is left; at temperature 0 it
// does not turn.
void PrEnemyAI::LookToTarget(const Vec3& target) {
    Transform& t = transform();
    const Vec3 dir = target - t.position();
    // A target at the body's own position gives no direction to look along.
    if (math::SqrMagnitude(dir) < 1e-8f) return;
    const Quat want = math::LookRotation(dir);
    t.SetRotation(math::Slerp(t.rotation(), want, rotationSpeed * math::Clamp01(vitals.temperature)));
}

void PrEnemyAI::ApplyRotation() {
    Transform& t = transform();
    const Vec3 e = t.localEulerAngles();
    // Only a tilted body is stood up again: writing an upright one anew would mark every bone
    // of it as moved, for a turn that differs in the last bits.
    if (e.x != 0 || e.z != 0) t.SetLocalEulerAngles(Vec3(0, e.y, 0));
    // Below 0.05 the agent may not turn the body either, which matches the near-zero turn in
    // LookToTarget.
    if (agent) agent->updateRotation = !(vitals.useTemperature && vitals.temperature < 0.05f);
}

// The angle is taken between the body's forward and the line from the sensor to the target's eyes,
// so the body must have turned far enough first. The alert is cancelled even when the enemy has no
// weapon or may not attack.
void PrEnemyAI::AttackPlayer() {
    GameObject* target = playerTransform.get();
    if (!target) return;
    if (math::Angle(transform().forward(), EyePoint(*target) - actualSensorPos) >= attackAngle) return;
    if (enemyAnimator) {
        // An Alert trigger still waiting would otherwise play after the cancel.
        enemyAnimator->ResetTrigger(kAlert);
        enemyAnimator->SetTrigger(kCancelAlert);
    }
    if (!weapon || doNotAttackPlayer) return;
    UseWeaponWhenReady();
}

// The same aim test as AttackPlayer, but it leaves the alert triggers alone and does not consult
// doNotAttackPlayer.
void PrEnemyAI::AttackTower() {
    GameObject* target = towerDefenseTarget.get();
    if (!target) return;
    if (math::Angle(transform().forward(), EyePoint(*target) - actualSensorPos) >= attackAngle) return;
    if (!weapon) return;
    UseWeaponWhenReady();
}

// The caller must have checked weapon, which is used here unchecked. The interval starts before
// canAttack is tested further down, so a refused attack uses it up too: with FireRate 0.5 and a
// try at 10.0, the next comes at 10.5 or later.
void PrEnemyAI::UseWeaponWhenReady() {
    const float now = world().time().time;
    if (now < LastFireTimer + FireRate) return;
    LastFireTimer = now;
    if (weapon->Type == PrWeapon::Melee)
        UseMeleeWeapon();
    else
        ShootWeapon();
}

void PrEnemyAI::ShootWeapon() {
    if (!canAttack || !weapon) return;
    if (playerTransform) weapon->AIEnemyTarget = playerTransform;
    weapon->Shoot();
    // The weapon's state is read after Shoot, so a shot that leaves less than one bullet leads to
    // a reload instead of the Shoot animation.
    if (weapon->Reloading) return;
    if (weapon->ActualBullets < 1)
        weapon->Reload();
    else if (enemyAnimator)
        enemyAnimator->SetTrigger(kShoot);
}

// Only starts the swing; the blow itself is dealt by MeleeEvent.
void PrEnemyAI::UseMeleeWeapon() {
    if (!canAttack || !weapon) return;
    if (playerTransform) weapon->AIEnemyTarget = playerTransform;
    int type;
    if (chooseRandomMeleeAttack) {
        type = world().random().Range(0, meleeAttacksOptions);
    } else {
        type = actualMeleeAttack;
        // Steps through the attacks in turn and wraps before the count is reached: three options
        // give 0, 1, 2, 0.
        actualMeleeAttack = actualMeleeAttack + 1 >= meleeAttacksOptions ? 0 : actualMeleeAttack + 1;
    }
    if (enemyAnimator) {
        enemyAnimator->SetTrigger(kMeleeAttack);
        enemyAnimator->SetInteger(kMeleeType, type);
    }
}

void PrEnemyAI::InstantiateWeapon() {
    if (!AssignedWeapon || !WeaponGrip) return;
    Transform& grip = WeaponGrip->transform();
    GameObject* w = world().Instantiate(*AssignedWeapon, grip.position(), grip.rotation(), &grip);
    w->transform().SetLocalRotation(math::Euler(90, 0, 0));
    PrWeapon* pw = w->GetComponent<PrWeapon>();
    // The script may sit on a child of the weapon object. If there is none at all, weapon stays
    // empty and the attack methods return early.
    if (!pw) pw = w->GetComponentInChildren<PrWeapon>(true);
    weapon = pw;
    if (!pw) return;
    pw->Player = &gameObject();
    pw->team = team;
    pw->AIWeapon = true;
    if (pw->LaserSight) pw->LaserSight->SetEnabled(false);
    if (pw->Type == PrWeapon::Melee) {
        // attackDistance rules for melee: it replaces both the weapon's own radius and the enemy's
        // aiming distance.
        pw->MeleeRadius = attackDistance;
        aimingDistance = attackDistance;
    }
    // UseWeaponWhenReady reads this copy, so a later change to the weapon's rate has no effect on
    // it.
    FireRate = pw->FireRate;
    if (playerTransform) pw->AIEnemyTarget = playerTransform;
    if (!useArmIK) return;
    if (Transform* armIK = pw->transform().Find("ArmIK")) {
        ArmIKTarget = &armIK->gameObject();
        Behaviour* ik = EnemyBodyLink::ArmIK(gameObject(), true);
        CharacterIKController = ik;
        if (ik) EnemyBodyLink::SetLeftHandTarget(*ik, ArmIKTarget.get());
        EnableArmIK(true);
    } else if (CharacterIKController) {
        EnableArmIK(false);
    }
}

// Does nothing without a controller or with useArmIK off, so callers need no check of their own.
void PrEnemyAI::EnableArmIK(bool active) {
    if (CharacterIKController && useArmIK) EnemyBodyLink::SetArmIKActive(*CharacterIKController, active);
}

// --- animation events ---------------------------------------------------------------------------

void PrEnemyAI::MeleeEvent() {
    // Target and weapon are looked up again when the event arrives, since either may have gone
    // since the swing began.
    GameObject* target = role() == EnemyRole::TowerDefense ? towerDefenseTarget.get() : playerTransform.get();
    if (!target || !weapon) return;
    weapon->AIAttackMelee(target->transform().position(), target);
}

// Undoes what ApplyDamage does to a melee enemy: it may attack again and its arm IK is back on.
void PrEnemyAI::CanAttack() {
    canAttack = true;
    EnableArmIK(true);
}

void PrEnemyAI::SetCanAttack(bool set) { canAttack = set; }

void PrEnemyAI::FootStep() {
    const float now = world().time().time;
    if (Footsteps.empty() || now - LastFootStepTime < FootStepsRate) return;
    const size_t n = Footsteps.size();
    const std::string& clip = n >= 2 ? Footsteps[static_cast<size_t>(world().random().Range(0, static_cast<int>(n)))] : Footsteps[0];
    // Loudness follows the animated speed: at Speed 0.5 and a general volume of 0.8 a step plays
    // at 0.4, or 0.2 while aiming. Without an animator the speed reads 0, and so does the volume.
    float volume = SpeedParam() * generalFootStepsVolume;
    if (aiming) volume *= 0.5f;
    if (Audio) Audio->PlayOneShot(clip, volume);
    LastFootStepTime = now;
}

void PrEnemyAI::RandomHitAnim() {
    // Counts round in order, from 0 up to hitAnimsMaxTypes - 1.
    ++randomHitAnim;
    if (randomHitAnim >= hitAnimsMaxTypes) randomHitAnim = 0;
}

}  // namespace rescate
