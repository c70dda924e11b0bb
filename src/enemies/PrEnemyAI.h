#pragma once
// The behaviour on every enemy, and on the player's AI companions (friendlyAI) and the
// tower-defence attackers (towerDefenseAI). Each frame it senses (Perceive fills an EnemySenses
// record and keeps its own bookkeeping: sensor point, target list, closest target, sight-ray
// throttle, alarm), decides (Decide, a pure function of the senses, the state and the role, is
// the only thing that sets actualState) and acts on the state through the navigation agent, the
// animator and its weapon. Distances are metres, angles degrees, times seconds.
#include <memory>
#include <string>
#include <vector>

#include "enemies/EnemySenses.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavPath.h"
#include "platform/physics/RaycastHit.h"
#include "weapons/DamageLooks.h"
#include "weapons/Vitals.h"

namespace rescate {

class Animator;
class AudioSource;
class NavMeshAgent;
class PrWaypointsRoute;
class PrWeapon;
class TargetList;
class ParticleSystem;
class Renderer;
class TextMesh;

class PrEnemyAI : public Behaviour {
    RESCATE_CLASS(PrEnemyAI, Behaviour)
public:
    enum enemyType { Soldier = 0, Pod = 1 };
    using AIState = EnemyState;
    using enum enemy_states::AIState;

    // The eye point of anything sensed is this far above its position.
    static constexpr float kEyeHeight = 1.6f;
    // Layers 8, 9 and 14: what a sight ray can hit.
    static constexpr unsigned kSightMask = 0x4300;

    enemyType type = Soldier;
    // Reflected as "Health" (points left), "temperature"... and "Damaged", "DamagedTimer"; the
    // enemy's flash fades at kFlashFade.
    Vitals vitals;
    static constexpr float kFlashFade = 15;  // per second
    bool dead = false;
    AIState actualState = Patrol;
    bool stopPlaying = false;
    float chasingSpeed = 1;           // speed values; agent m/s = value + 0.8
    float normalSpeed = 0.75f;
    float aimingSpeed = 0.3f;
    bool stopIfGetHit = true;
    float rotationSpeed = 0.15f;      // fraction of the remaining turn per frame [0..1]
    float randomWaypointAccuracy = 1; // half-width of the random offset at each waypoint
    bool useRootmotion = true;
    bool standInPlace = false;
    bool lockRotation = false;
    Vec3 lockedRotDir{0};             // Euler degrees
    bool canAttack = true;
    int team = 1;
    bool friendlyAI = false;
    std::vector<Ref<GameObject>> friends;
    Ref<GameObject> closestFriend;
    float closestFriendDistance = 99999;
    float awarnessDistance = 20;
    float aimingDistance = 15;
    float attackDistance = 8;
    float playerActualDistance = 99999;
    float lookAngle = 90;             // sight cone half-angle
    float hearingDistance = 20;       // unread: the noise trigger's size decides
    Ref<GameObject> eyesAndEarTransform;
    Ref<GameObject> actualSensorTrans;
    Vec3 actualSensorPos{0};
    bool aiming = false;
    Ref<Animator> enemyAnimator;
    bool playerIsVisible = false;
    float playerLastTimeSeen = 0;     // game time of the next allowed sight ray
    float forgetPlayerTimer = 5;
    float actualforgetPlayerTimer = 0;
    Vec3 lastNoisePos{0};
    float alarmedTimer = 10;
    float actualAlarmedTimer = 0;
    float newtAlarm = 0;              // game time of the last accepted noise; 0: none
    bool lookForPlayer = false;
    Ref<PrWaypointsRoute> waypointRoute;
    int actualWaypoint = 0;
    std::vector<Ref<GameObject>> waypoints;
    bool waypointPingPong = false;
    bool inverseDirection = false;
    bool waiting = false;
    float timeToWait = 3;
    float actualTimeToWait = 0;
    float waitTimer = 0;
    Vec3 finalGoal{0};
    bool towerDefenseAI = false;
    Ref<GameObject> towerDefenseTarget;
    int towerDefenseStage = 0;        // 0 path, 1 approaching the target, 2 attacking it
    bool pathEnded = false;
    Vec3 attackPos{0};
    bool useArmIK = true;
    Ref<GameObject> WeaponGrip;
    Ref<GameObject> AssignedWeapon;   // weapon template
    Ref<PrWeapon> weapon;
    float LastFireTimer = 0;
    float FireRate = 1;               // seconds between attacks
    float attackAngle = 5;
    int meleeAttacksOptions = 1;
    int actualMeleeAttack = 0;
    bool chooseRandomMeleeAttack = true;
    std::vector<Ref<GameObject>> play;  // the target list
    Ref<GameObject> playerTransform;    // the current target
    int hitAnimsMaxTypes = 1;
    int randomHitAnim = -1;
    Ref<GameObject> spawnFX;
    Ref<GameObject> damageVFX;        // shown where a bloody hit lands, instead of the shot's own impact
    Ref<GameObject> explosionFX;
    bool destroyOnDead = false;
    std::vector<Ref<Renderer>> MeshRenderers;
    Vec3 LastHitPos{0};
    bool destroyDeadBody = false;
    float destroyDeadBodyTimer = 5;
    // Reflected as "frozenVFX", "actualSplatVFX", "explosiveDeath"...: the effects of hurts and death.
    DamageLooks looks;
    float deathVFXHeightOffset = -0.1f;  // height of the death effect on the ground
    bool useRagdollDeath = false;
    float ragdollForceFactor = 1;
    Vec3 ragdollForce{0};
    float FootStepsRate = 0.4f;
    float generalFootStepsVolume = 1;
    std::vector<std::string> Footsteps;  // clip names
    float LastFootStepTime = 0;
    Ref<AudioSource> Audio;
    Ref<NavMeshAgent> agent;
    bool doNotAttackPlayer = false;
    bool DebugOn = false;
    Ref<TextMesh> DebugText;          // 3D text label
    Ref<GameObject> AreaMesh;         // editor drawing only
    Ref<GameObject> TargetArrow;      // editor drawing only
    Ref<Behaviour> CharacterIKController;  // PrCharacterIK
    Ref<GameObject> ArmIKTarget;
    Ref<GameObject> premio;           // reward template dropped at death

    // The debug text and its colour as last written (SetDebug).
    std::string debugString;
    Color debugColor{1, 1, 1, 1};

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    // --- perception and state (used by spawners, characters, the game controller) -------------
    void FindPlayers();
    void GetClosestPlayer();
    // Another enemy counted its targets again: a companion counts its own once a frame however
    // many ask (their asks would differ only by the steps taken in between).
    void RecountAsked();
    void GetClosestFriends();
    void CheckPlayerVisibility(float actualLookAngle);
    void SetWaypoints();
    void GetCLoserWaypoint();
    void SetWaypoint(const Vec3& Pos);
    void StopAllActivities();
    void SwitchDebug();
    void CheckPlayerNoise(const Vec3& noisePos);

    // --- per-frame steps ---------------------------------------------------------------------
    void ApplyTemperature();
    void applyTemperatureDamage();
    void UpdateRenderers();
    void UpdateInput();
    void ApplyRotation();
    void SetDebug();

    // --- movement and combat -----------------------------------------------------------------
    void MoveForward(float speed, const Vec3& goal);
    void StopMovement();
    void LookToTarget(const Vec3& target);
    void AttackPlayer();
    void AttackTower();
    void ShootWeapon();
    // Strikes or shoots once the fire rate allows.
    void UseWeaponWhenReady();
    void UseMeleeWeapon();
    void InstantiateWeapon();
    void EnableArmIK(bool active);
    // Animation events.
    void MeleeEvent();
    void CanAttack();
    void SetCanAttack(bool set);
    void EndMelee() {}
    void FootStep();
    void RandomHitAnim();

    // --- damage and death (messages) ---------------------------------------------------------
    void BulletPos(Vec3 BulletPosition);
    void ApplyTempMod(float temperatureMod);
    void ApplyDamage(int damage);
    void ApplyDamageNoVFX(int damage);
    void ApplyDamagePassive(int damage);
    void Die(bool temperatureDeath);
    void SoldierDestruction(bool temperatureDeath);
    void PodDestruction(const Vec3& hitDir);

    // The name of a state as the debug text shows it.
    static const char* StateName(AIState s);

    // --- sense, decide, act --------------------------------------------------------------------
    EnemyRole role() const;
    // Fills the record of what the AI senses now, keeping perception's own bookkeeping (sensor
    // point, target list, closest target, sight-ray throttle, alarm); sets no state.
    void Perceive(EnemySenses& s);
    // The frame's sensing ahead of the Update pass (EnemySensing): PrepareSenses, on the main
    // thread, says whether this enemy senses this frame and brings what it reads up to date;
    // SenseAhead may then run on any worker, touching nothing but this enemy.
    bool PrepareSenses();
    void SenseAhead(int frame);

private:
    void Think(const EnemySenses& s);
    void Look(float actualLookAngle, EnemySenses& s);
    EnemySenses::Ray CastSightRay(const Vec3& targetDir);
    EnemySenses::Body BodyOf(GameObject& target) const;
    void RefreshTargets();
    void PickClosestTarget();
    void Act(const EnemySenses& s);
    void ShowAim(const EnemySenses& s);
    void ActPatrol(float remaining);
    void ActDead();
    void ActChasing(GameObject* target);
    void ActAiming(GameObject* target);
    void ActAttacking(GameObject* target);
    void ActCheckingSound();
    void ActTowerDefense(const EnemySenses& s, float remaining);
    void ActFriendlyFollow(const EnemySenses& s);
    EnemySenses senses_;  // this frame's, reused
    int askedFrame_ = -1;        // the frame RecountAsked last counted
    float shownTemperature_ = -1;  // the temperature the body's tints show (none yet)
    int sensedFrame_ = -1;       // the frame SenseAhead filled senses_ for
    bool sensingAhead_ = false;  // inside SenseAhead: nothing outside this enemy is touched
    bool refreshDue_ = false;    // a dead target seen ahead: the target list is searched in Update

    void ChangeWaytpoint();
    void SetRandomPosVar(const Vec3& goal);
    void SetTimeToWait();
    void RefreshSensor();
    void PrepareEffects();
    void PassiveHit(int damage);
    void KillingBlow(int damage, bool temperatureDeath);
    bool TargetIsDead(GameObject& target) const;
    float SpeedParam() const;

    std::vector<GameObject*> scratch_;  // tag searches, reused so a frame does not allocate
    std::shared_ptr<TargetList> shared_;  // the side's list equal to play, for the nearest search
    std::vector<RaycastHit> rayHits_;   // sight rays, reused likewise
    std::vector<ParticleSystem*> particles_;
};

}  // namespace rescate
