// Creation, perception (targets, sight, hearing), the decision it feeds and the actions per state.
#include "enemies/PrEnemyAI.h"

#include <algorithm>
#include <cmath>

#include "character/CharacterInventoryLink.h"
#include "enemies/EnemyBodyLink.h"
#include "enemies/EnemyDecision.h"
#include "enemies/EnemySensing.h"
#include "enemies/TargetList.h"
#include "enemies/PrWaypointsRoute.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

// The names stand in the order of the enum values, because StateName uses the value as an index:
// CheckingSound is 5 and so must be the sixth name in its list.
RESCATE_ENUM_NAMES(rescate::PrEnemyAI::enemyType, "Soldier", "Pod");
RESCATE_ENUM_NAMES(rescate::PrEnemyAI::AIState, "Patrol", "Wander", "ChasingPlayer", "AimingPlayer", "Attacking",
                   "CheckingSound", "Dead", "TowerDefensePath", "FriendlyFollow");

namespace rescate {

namespace {
const Name kAiming{"Aiming"};
const Name kAlert{"Alert"};
const Name kSpeed{"Speed"};

// Weapons and projectiles read an enemy's team, death and hit effect through this.
const bool kRegistered = [] {
    TargetAccess a;
    a.cls = &PrEnemyAI::StaticClass();
    a.kind = TargetKind::EnemyAI;
    // The casts here are unchecked. They hold as long as the accessors are called for behaviours
    // of the class set in cls.
    a.team = [](const Behaviour& b) { return static_cast<const PrEnemyAI&>(b).team; };
    a.dead = [](const Behaviour& b) { return static_cast<const PrEnemyAI&>(b).dead; };
    a.damageFX = [](const Behaviour& b) { return static_cast<const PrEnemyAI&>(b).damageVFX.get(); };
    DamageTargets::Register(a);
    return true;
}();

// The point that target distances and sight directions are measured to. It lies kEyeHeight above
// the object's position, matching the height RefreshSensor gives an enemy that has no eyes object.
Vec3 EyePoint(const GameObject& go) { return go.transform().position() + Vec3(0, PrEnemyAI::kEyeHeight, 0); }
}  // namespace

RESCATE_REFLECT(PrEnemyAI) {
    (void)kRegistered;
    // Members of vitals and looks are bound under flat names beside the AI's own fields, so
    // "Health" reaches vitals.health and "Damaged" reaches vitals.damaged. Moving a member between
    // these structs therefore needs a new binding here but no new name.
    r.field("type", &PrEnemyAI::type)
        .field("Health", &PrEnemyAI::vitals, &Vitals::health)
        .field("dead", &PrEnemyAI::dead)
        .field("useTemperature", &PrEnemyAI::vitals, &Vitals::useTemperature)
        .field("temperature", &PrEnemyAI::vitals, &Vitals::temperature)
        .field("temperatureThreshold", &PrEnemyAI::vitals, &Vitals::temperatureThreshold)
        .field("temperatureDamage", &PrEnemyAI::vitals, &Vitals::temperatureDamage)
        .field("onFireSpeedFactor", &PrEnemyAI::vitals, &Vitals::onFireSpeedFactor)
        .field("tempTimer", &PrEnemyAI::vitals, &Vitals::tempTimer)
        .field("actualState", &PrEnemyAI::actualState)
        .field("stopPlaying", &PrEnemyAI::stopPlaying)
        .field("chasingSpeed", &PrEnemyAI::chasingSpeed)
        .field("normalSpeed", &PrEnemyAI::normalSpeed)
        .field("aimingSpeed", &PrEnemyAI::aimingSpeed)
        .field("stopIfGetHit", &PrEnemyAI::stopIfGetHit)
        .field("rotationSpeed", &PrEnemyAI::rotationSpeed)
        .field("randomWaypointAccuracy", &PrEnemyAI::randomWaypointAccuracy)
        .field("useRootmotion", &PrEnemyAI::useRootmotion)
        .field("standInPlace", &PrEnemyAI::standInPlace)
        .field("lockRotation", &PrEnemyAI::lockRotation)
        .field("lockedRotDir", &PrEnemyAI::lockedRotDir)
        .field("canAttack", &PrEnemyAI::canAttack)
        .field("team", &PrEnemyAI::team)
        .field("friendlyAI", &PrEnemyAI::friendlyAI)
        .field("friends", &PrEnemyAI::friends)
        .field("closestFriend", &PrEnemyAI::closestFriend)
        .field("closestFriendDistance", &PrEnemyAI::closestFriendDistance)
        .field("awarnessDistance", &PrEnemyAI::awarnessDistance)
        .field("aimingDistance", &PrEnemyAI::aimingDistance)
        .field("attackDistance", &PrEnemyAI::attackDistance)
        .field("playerActualDistance", &PrEnemyAI::playerActualDistance)
        .field("lookAngle", &PrEnemyAI::lookAngle)
        .field("hearingDistance", &PrEnemyAI::hearingDistance)
        .field("eyesAndEarTransform", &PrEnemyAI::eyesAndEarTransform)
        .field("actualSensorTrans", &PrEnemyAI::actualSensorTrans)
        .field("actualSensorPos", &PrEnemyAI::actualSensorPos)
        .field("aiming", &PrEnemyAI::aiming)
        .field("enemyAnimator", &PrEnemyAI::enemyAnimator)
        .field("playerIsVisible", &PrEnemyAI::playerIsVisible)
        .field("playerLastTimeSeen", &PrEnemyAI::playerLastTimeSeen)
        .field("forgetPlayerTimer", &PrEnemyAI::forgetPlayerTimer)
        .field("actualforgetPlayerTimer", &PrEnemyAI::actualforgetPlayerTimer)
        .field("lastNoisePos", &PrEnemyAI::lastNoisePos)
        .field("alarmedTimer", &PrEnemyAI::alarmedTimer)
        .field("actualAlarmedTimer", &PrEnemyAI::actualAlarmedTimer)
        .field("newtAlarm", &PrEnemyAI::newtAlarm)
        .field("lookForPlayer", &PrEnemyAI::lookForPlayer)
        .field("waypointRoute", &PrEnemyAI::waypointRoute)
        .field("actualWaypoint", &PrEnemyAI::actualWaypoint)
        .field("waypoints", &PrEnemyAI::waypoints)
        .field("waypointPingPong", &PrEnemyAI::waypointPingPong)
        .field("inverseDirection", &PrEnemyAI::inverseDirection)
        .field("waiting", &PrEnemyAI::waiting)
        .field("timeToWait", &PrEnemyAI::timeToWait)
        .field("actualTimeToWait", &PrEnemyAI::actualTimeToWait)
        .field("waitTimer", &PrEnemyAI::waitTimer)
        .field("finalGoal", &PrEnemyAI::finalGoal)
        .field("towerDefenseAI", &PrEnemyAI::towerDefenseAI)
        .field("towerDefenseTarget", &PrEnemyAI::towerDefenseTarget)
        .field("towerDefenseStage", &PrEnemyAI::towerDefenseStage)
        .field("pathEnded", &PrEnemyAI::pathEnded)
        .field("attackPos", &PrEnemyAI::attackPos)
        .field("useArmIK", &PrEnemyAI::useArmIK)
        .field("WeaponGrip", &PrEnemyAI::WeaponGrip)
        .field("AssignedWeapon", &PrEnemyAI::AssignedWeapon)
        .field("weapon", &PrEnemyAI::weapon)
        .field("LastFireTimer", &PrEnemyAI::LastFireTimer)
        .field("FireRate", &PrEnemyAI::FireRate)
        .field("attackAngle", &PrEnemyAI::attackAngle)
        .field("meleeAttacksOptions", &PrEnemyAI::meleeAttacksOptions)
        .field("actualMeleeAttack", &PrEnemyAI::actualMeleeAttack)
        .field("chooseRandomMeleeAttack", &PrEnemyAI::chooseRandomMeleeAttack)
        .field("play", &PrEnemyAI::play)
        .field("playerTransform", &PrEnemyAI::playerTransform)
        .field("hitAnimsMaxTypes", &PrEnemyAI::hitAnimsMaxTypes)
        .field("randomHitAnim", &PrEnemyAI::randomHitAnim)
        .field("spawnFX", &PrEnemyAI::spawnFX)
        .field("damageVFX", &PrEnemyAI::damageVFX)
        .field("explosionFX", &PrEnemyAI::explosionFX)
        .field("destroyOnDead", &PrEnemyAI::destroyOnDead)
        .field("MeshRenderers", &PrEnemyAI::MeshRenderers)
        .field("LastHitPos", &PrEnemyAI::LastHitPos)
        .field("Damaged", &PrEnemyAI::vitals, &Vitals::damaged)
        .field("DamagedTimer", &PrEnemyAI::vitals, &Vitals::damagedTimer)
        .field("destroyDeadBody", &PrEnemyAI::destroyDeadBody)
        .field("destroyDeadBodyTimer", &PrEnemyAI::destroyDeadBodyTimer)
        .field("BurnAndFrozenVFXParent", &PrEnemyAI::looks, &DamageLooks::BurnAndFrozenVFXParent)
        .field("frozenVFX", &PrEnemyAI::looks, &DamageLooks::frozenVFX)
        .field("actualFrozenVFX", &PrEnemyAI::looks, &DamageLooks::actualFrozenVFX)
        .field("burningVFX", &PrEnemyAI::looks, &DamageLooks::burningVFX)
        .field("actualBurningVFX", &PrEnemyAI::looks, &DamageLooks::actualBurningVFX)
        .field("damageSplatVFX", &PrEnemyAI::looks, &DamageLooks::damageSplatVFX)
        .field("actualSplatVFX", &PrEnemyAI::looks, &DamageLooks::actualSplatVFX)
        .field("deathVFX", &PrEnemyAI::looks, &DamageLooks::deathVFX)
        .field("deathVFXHeightOffset", &PrEnemyAI::deathVFXHeightOffset)
        .field("actualDeathVFX", &PrEnemyAI::looks, &DamageLooks::actualDeathVFX)
        .field("useExplosiveDeath", &PrEnemyAI::looks, &DamageLooks::useExplosiveDeath)
        .field("explosiveDeath", &PrEnemyAI::looks, &DamageLooks::explosiveDeath)
        .field("damageThreshold", &PrEnemyAI::looks, &DamageLooks::damageThreshold)
        .field("explosiveDeathVFX", &PrEnemyAI::looks, &DamageLooks::explosiveDeathVFX)
        .field("actualExplosiveDeathVFX", &PrEnemyAI::looks, &DamageLooks::actualExplosiveDeathVFX)
        .field("useRagdollDeath", &PrEnemyAI::useRagdollDeath)
        .field("ragdollForceFactor", &PrEnemyAI::ragdollForceFactor)
        .field("ragdollForce", &PrEnemyAI::ragdollForce)
        .field("FootStepsRate", &PrEnemyAI::FootStepsRate)
        .field("generalFootStepsVolume", &PrEnemyAI::generalFootStepsVolume)
        .field("Footsteps", &PrEnemyAI::Footsteps)
        .field("LastFootStepTime", &PrEnemyAI::LastFootStepTime)
        .field("Audio", &PrEnemyAI::Audio)
        .field("agent", &PrEnemyAI::agent)
        .field("doNotAttackPlayer", &PrEnemyAI::doNotAttackPlayer)
        .field("DebugOn", &PrEnemyAI::DebugOn)
        .field("DebugText", &PrEnemyAI::DebugText)
        .field("AreaMesh", &PrEnemyAI::AreaMesh)
        .field("TargetArrow", &PrEnemyAI::TargetArrow)
        .field("CharacterIKController", &PrEnemyAI::CharacterIKController)
        .field("ArmIKTarget", &PrEnemyAI::ArmIKTarget)
        .field("premio", &PrEnemyAI::premio);
    r.message<&PrEnemyAI::FindPlayers>("FindPlayers")
        .message<&PrEnemyAI::BulletPos>("BulletPos")
        .message<&PrEnemyAI::ApplyTempMod>("ApplyTempMod")
        .message<&PrEnemyAI::ApplyDamage>("ApplyDamage")
        .message<&PrEnemyAI::ApplyDamageNoVFX>("ApplyDamageNoVFX")
        .message<&PrEnemyAI::ApplyDamagePassive>("ApplyDamagePassive")
        .message<&PrEnemyAI::StopAllActivities>("StopAllActivities")
        .message<&PrEnemyAI::SetWaypoints>("SetWaypoints")
        .message<&PrEnemyAI::SwitchDebug>("SwitchDebug")
        .message<&PrEnemyAI::MeleeEvent>("MeleeEvent")
        .message<&PrEnemyAI::CanAttack>("CanAttack")
        .message<&PrEnemyAI::SetCanAttack>("SetCanAttack")
        .message<&PrEnemyAI::EndMelee>("EndMelee")
        .message<&PrEnemyAI::FootStep>("FootStep")
        .message<&PrEnemyAI::RandomHitAnim>("RandomHitAnim");
}

// A value outside the name table, such as a bad number from data, gives an empty string instead of
// reading past the end.
const char* PrEnemyAI::StateName(AIState s) {
    auto names = EnumNames<AIState>::names();
    const int i = static_cast<int>(s);
    return i >= 0 && static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : "";
}

// --- creation ---------------------------------------------------------------------------------

void PrEnemyAI::Start() {
    if (DebugText) DebugText->SetEnabled(DebugOn);
    // Comes before SetTimeToWait and the first use of waypoints below, since a route replaces both
    // the points and timeToWait.
    SetWaypoints();
    agent = GetComponent<NavMeshAgent>();
    World& w = world();
    Transform& t = transform();
    if (spawnFX) w.Instantiate(*spawnFX, t.position(), math::Identity);
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetFreezeRotation(true);
    actualSensorTrans = eyesAndEarTransform ? eyesAndEarTransform.get() : &gameObject();
    // Must be set before FindPlayers, which measures the distance to its targets from this
    // position.
    actualSensorPos = actualSensorTrans->transform().position();
    actualforgetPlayerTimer = forgetPlayerTimer;
    SetTimeToWait();
    Audio = GetComponent<AudioSource>();
    // The tag is what other enemies search for when they gather companions to hunt, so it is set
    // before any targets are counted.
    if (role() == EnemyRole::Friendly) {
        gameObject().SetTag(tags::AIPlayer);
        team = 0;
    }
    FindPlayers();
    enemyAnimator = GetComponent<Animator>();
    if (!waypoints.empty() && waypoints[0]) finalGoal = waypoints[0]->transform().position();
    InstantiateWeapon();
    // An angle between two directions is at most 180 degrees, so a limit of 360 lets this first
    // look see all round. It uses the target FindPlayers has just picked.
    if (lookForPlayer && role() != EnemyRole::TowerDefense) CheckPlayerVisibility(360);
    if (useRootmotion && enemyAnimator) enemyAnimator->applyRootMotion = false;
    PrepareEffects();
    if (agent) agent->SetEnabled(true);
    if (role() != EnemyRole::TowerDefense) {
        // Picks the nearest point and then steps on to the one after it, so a patrol begins by
        // walking along its route.
        GetCLoserWaypoint();
    } else if (agent && !waypoints.empty()) {
        // The attacker heads for its first point at once rather than skipping it.
        agent->SetDestination(finalGoal);
    }
    // Has the other companions gather their targets anew, so that a newly created enemy enters
    // their lists. RecountAsked would not do here, as it picks from the list a companion already
    // holds.
    scratch_.clear();
    w.FindGameObjectsWithTag(tags::AIPlayer, scratch_);
    for (GameObject* go : scratch_)
        if (auto* ai = go->GetComponent<PrEnemyAI>(); ai && ai != this) ai->FindPlayers();
    rayHits_.reserve(16);  // so the first sight ray in play does not allocate
    // From the next sensing pass on, EnemySensing fills this enemy's senses before Update. Until
    // then Update finds no senses for the frame and perceives for itself.
    EnemySensing::Of(w).Add(*this);
}

// Runs the frame in a fixed order: senses, then the decision made from them, then the action of
// the state decided. Act relies on both earlier steps, as it reads the new state and the same
// senses.
void PrEnemyAI::Update() {
    if (stopPlaying) return;
    UpdateRenderers();
    UpdateInput();
    // SenseAhead stamps sensedFrame_ with the frame it ran in. A different number means this enemy
    // was not in that pass, for example because it was created after it.
    if (sensedFrame_ != world().time().frameCount) {
        Perceive(senses_);
    } else {
        // A hit or a death since the senses were taken is this frame's news too.
        senses_.outOfHealth = vitals.health < 1;
        // Decide tests these two flags before anything else in a frame, so an enemy killed after
        // sensing goes to Dead now and not a frame later.
        senses_.selfDead = dead;
    }
    // Look asks for this when it finds a dead target on a worker thread. The refresh changes the
    // shared lists and other companions, so it waits for Update, where enemies run one after
    // another. The senses still report the dead body, so the decision below leaves the fight even
    // if a new target has been picked.
    if (refreshDue_) {
        refreshDue_ = false;
        RefreshTargets();
        if (!playerIsVisible) {
            playerTransform = nullptr;
            playerActualDistance = 999;
        }
        senses_.closestFriendDistance = closestFriendDistance;
    }
    Think(senses_);
    Act(senses_);
    ApplyRotation();
    ApplyTemperature();
    SetDebug();
}

// Set after Update has turned the enemy towards its goal or target, so the locked direction is the
// one that remains.
void PrEnemyAI::LateUpdate() {
    if (lockRotation) transform().SetRotation(math::Euler(lockedRotDir));
}

// Worked out from the switches at each call, so a change to either takes effect at once. With both
// set, the tower defence test comes first and decides.
EnemyRole PrEnemyAI::role() const {
    if (towerDefenseAI) return EnemyRole::TowerDefense;
    return friendlyAI ? EnemyRole::Friendly : EnemyRole::Enemy;
}

// --- targets ------------------------------------------------------------------------------------

void PrEnemyAI::FindPlayers() {
    // The list has to be rebuilt before the decision, which goes to Patrol when it is empty and
    // otherwise keeps the state.
    RefreshTargets();
    Think(EnemySenses::OnTargetsCounted(!play.empty()));
}

// Rebuilds play, the list of whom this AI hunts, from the tags in the world, then picks from it. A
// companion hunts the enemies and keeps the players as friends; the other roles hunt the players
// and the companions. It sets no state of its own, which is why FindPlayers adds a decision after
// it.
void PrEnemyAI::RefreshTargets() {
    World& w = world();
    scratch_.clear();
    if (role() == EnemyRole::Friendly) {
        w.FindGameObjectsWithTag(tags::Player, scratch_);
        friends.assign(scratch_.begin(), scratch_.end());
        GetClosestFriends();
        scratch_.clear();
        w.FindGameObjectsWithTag(tags::Enemy, scratch_);
        play.assign(scratch_.begin(), scratch_.end());
    } else {
        // Players go into the list ahead of companions, and a tie in distance keeps the earlier
        // entry, so a player is preferred to a companion equally far away.
        w.FindGameObjectsWithTag(tags::Player, scratch_);
        play.assign(scratch_.begin(), scratch_.end());
        scratch_.clear();
        // The companions about to be hunted count their own targets again; each decides for itself.
        w.FindGameObjectsWithTag(tags::AIPlayer, scratch_);
        // RecountAsked gathers no lists, so one refresh cannot set off a chain of others. It also
        // leaves this AI's scratch_ alone, which is read again just below.
        for (GameObject* go : scratch_)
            if (auto* ai = go->GetComponent<PrEnemyAI>(); ai && ai != this) ai->RecountAsked();
        for (GameObject* go : scratch_) play.emplace_back(go);
    }
    // Shared once play is complete: PickClosestTarget uses an index from the shared list to read
    // play, so both must hold the same targets in the same order.
    shared_ = EnemySensing::Of(w).Share(play);
    PickClosestTarget();
}

// Many enemies may refresh their targets in one frame, and each asks all companions. The frame
// stamp lets the first request through and drops the rest, so a companion recounts once however
// many ask.
void PrEnemyAI::RecountAsked() {
    const int frame = world().time().frameCount;
    if (askedFrame_ == frame) return;
    askedFrame_ = frame;
    GetClosestPlayer();
}

// Picks again from the list already held, without searching the world, then lets the target count
// settle the state.
void PrEnemyAI::GetClosestPlayer() {
    PickClosestTarget();
    Think(EnemySenses::OnTargetsCounted(!play.empty()));
}

// Moves playerTransform to a target nearer than playerActualDistance, which acts as the limit and
// is not reset here. With a limit of 6, targets at 7 and 5.5 give the second; with both beyond 6
// the current pick stays. Callers therefore remeasure or reopen the distance when the target moves
// off or is lost.
void PrEnemyAI::PickClosestTarget() {
    if (play.empty()) {
        playerTransform = nullptr;
        // A large distance leaves the limit open, so the first target that appears later can be
        // picked.
        playerActualDistance = 9999;
        return;
    }
    // The indexed search serves the sensing pass, whose lists were indexed for this frame
    // beforehand. The equal sizes guard the use of its index on play; if any test fails, the plain
    // loop below gives the pick.
    if (sensingAhead_ && shared_ && shared_->IndexedFor(world().time().frameCount) && shared_->size() == play.size()) {
        const TargetList::Pick pick = shared_->Closest(actualSensorPos, playerActualDistance);
        if (pick.index >= 0) {
            playerTransform = play[static_cast<size_t>(pick.index)];
            playerActualDistance = pick.distance;
        }
        return;
    }
    // Strictly closer than the distance left by the last pick, so ties keep the earlier target.
    for (const Ref<GameObject>& p : play) {
        // Targets destroyed since the list was built leave null entries, which are passed over
        // until the next refresh.
        if (!p) continue;
        const float d = math::Distance(actualSensorPos, EyePoint(*p));
        if (d < playerActualDistance) {
            playerTransform = p;
            playerActualDistance = d;
        }
    }
}

// Like the target pick, this changes friend only for one nearer than the distance already held.
// Perceive remeasures that distance afterwards: a friend who walked from 3 to 9 away is recorded
// at 9, and next frame another at 6 takes over.
void PrEnemyAI::GetClosestFriends() {
    const Vec3 me = transform().position();
    for (const Ref<GameObject>& f : friends) {
        if (!f) continue;
        const float d = math::Distance(me, f->transform().position());
        if (d < closestFriendDistance) {
            closestFriend = f;
            closestFriendDistance = d;
        }
    }
}

// The inventory's answer comes first, then the AI's own flag. A target with neither counts as not
// dead, so BodyOf sorts out those without a body before it asks.
bool PrEnemyAI::TargetIsDead(GameObject& target) const {
    if (CharacterInventoryLink* inv = CharacterInventoryLink::On(target)) return inv->GetIsDead();
    if (auto* ai = target.GetComponent<PrEnemyAI>()) return ai->dead;
    return false;
}

EnemySenses::Body PrEnemyAI::BodyOf(GameObject& target) const {
    using Body = EnemySenses::Body;
    // A companion judges an enemy by its AI alone; an enemy asks a character's inventory first.
    if (role() == EnemyRole::Friendly) {
        auto* ai = target.GetComponent<PrEnemyAI>();
        // An enemy object without this AI has no body to fight, which the decision treats
        // differently from a dead one.
        return !ai ? Body::None : ai->dead ? Body::Dead : Body::Alive;
    }
    if (!CharacterInventoryLink::On(target) && !target.GetComponent<PrEnemyAI>()) return Body::None;
    return TargetIsDead(target) ? Body::Dead : Body::Alive;
}

// --- perception ---------------------------------------------------------------------------------

bool PrEnemyAI::PrepareSenses() {
    // A false answer keeps the enemy out of this frame's sensing jobs.
    if (stopPlaying || !isActiveAndEnabled()) return false;
    // Positions are worked out lazily; here, so no two workers work out the same one. Targets
    // are warmed by EnemySensing, once for all.
    auto warm = [](const Ref<GameObject>& r) {
        if (GameObject* go = r.get()) (void)go->transform().position();
    };
    (void)transform().position();
    // The warmed objects are those whose positions Perceive may read on a worker. Any object newly
    // read there has to be warmed as well, or two workers could compute its position at once.
    warm(eyesAndEarTransform);
    warm(towerDefenseTarget);
    warm(closestFriend);
    warm(playerTransform);
    return true;
}

// Runs on a worker thread, so it may write nothing but this enemy's own fields. While
// sensingAhead_ is set, PickClosestTarget may use the shared index and Look puts off refreshing
// the lists. The frame number tells Update that the senses are ready.
void PrEnemyAI::SenseAhead(int frame) {
    sensingAhead_ = true;
    Perceive(senses_);
    sensingAhead_ = false;
    sensedFrame_ = frame;
}

// It looks only where the decision will read the look (the tests Decide makes before it), so no
// more sight rays are cast than the decision needs.
void PrEnemyAI::Perceive(EnemySenses& s) {
    // Starts from a blank record, so each early return below leaves the unread senses at their
    // defaults.
    s = EnemySenses{};
    s.outOfHealth = vitals.health < 1;
    s.selfDead = dead;
    s.closestFriendDistance = closestFriendDistance;
    if (s.outOfHealth || s.selfDead) return;
    // Distances in all three roles are measured from the sensor, so it is brought up to date
    // before any of them.
    RefreshSensor();
    switch (role()) {
        case EnemyRole::TowerDefense:
            // The attacker's target distance is the tower's.
            playerActualDistance =
                towerDefenseTarget ? math::Distance(actualSensorPos, EyePoint(*towerDefenseTarget)) : 0;
            // Without a tower the distance is 0, which ActTowerDefense takes as being within
            // reach: the enemy stands still and attacks nothing.
            s.towerTargetDistance = playerActualDistance;
            return;
        case EnemyRole::Friendly:
            PickClosestTarget();
            GetClosestFriends();
            // GetClosestFriends can only shorten the distance, so it is measured again here to let
            // it grow when the friend walks away.
            if (closestFriend)
                closestFriendDistance = math::Distance(transform().position(), closestFriend->transform().position());
            s.closestFriendDistance = closestFriendDistance;
            s.hasTargets = !play.empty();
            s.hasTarget = static_cast<bool>(playerTransform);
            if (!s.hasTarget) return;
            break;
        case EnemyRole::Enemy:
            // Perceive runs once a frame for an enemy, so the alarm loses one frame time per
            // frame. It is counted down before the early returns, so it runs out even while there
            // is nobody to hunt.
            if (actualAlarmedTimer > 0) actualAlarmedTimer -= world().time().deltaTime;
            s.hasTargets = !play.empty();
            s.ignoresTargets = doNotAttackPlayer;
            if (!s.hasTargets || s.ignoresTargets) return;
            PickClosestTarget();
            // The pick only lowers the distance, so it is measured again for the chosen target. If
            // that target moved from 5 to 8, the limit becomes 8 and another at 7 can be picked
            // next frame.
            if (playerTransform) playerActualDistance = math::Distance(actualSensorPos, EyePoint(*playerTransform));
            s.hasTarget = static_cast<bool>(playerTransform);
            s.targetDistance = playerActualDistance;
            s.alarmed = actualAlarmedTimer > 0;
            // An alarmed enemy looks while it walks to the noise; a far target is not looked for.
            if (s.alarmed || playerActualDistance > awarnessDistance) return;
            break;
    }
    Look(lookAngle, s);
    // A target not seen is let go; the next frame picks the closest again.
    if (!playerIsVisible) {
        playerTransform = nullptr;
        // Reopens the limit of PickClosestTarget. Left at 12, it would shut out a target at 15
        // even though no target is held any more.
        playerActualDistance = 999;
    }
    s.closestFriendDistance = closestFriendDistance;
}

void PrEnemyAI::RefreshSensor() {
    // Must follow the object each frame, since the sight ray and the target distances start here.
    actualSensorPos = eyesAndEarTransform ? eyesAndEarTransform->transform().position()
                                          : transform().position() + Vec3(0, kEyeHeight, 0);
}

// A look, then what comes of it at once: used at creation and while checking a sound or following.
void PrEnemyAI::CheckPlayerVisibility(float actualLookAngle) {
    // Uses a record of its own, so the frame's senses stay as they were. The Look moment makes
    // Decide weigh the look alone, without the health, target count and awareness tests of a
    // frame.
    EnemySenses s = EnemySenses::OnLook();
    Look(actualLookAngle, s);
    Think(s);
    ShowAim(s);
}

// Fills the senses step by step, from the cone to the ray, the distance and the body, and stops at
// the first step that settles the matter. Decide reads them in the same order, so a field left at
// its default is one it does not reach.
void PrEnemyAI::Look(float actualLookAngle, EnemySenses& s) {
    GameObject* target = playerTransform.get();
    s.alarmed = actualAlarmedTimer > 0;
    s.ignoresTargets = doNotAttackPlayer;
    s.selfDead = dead;
    s.hasTarget = target != nullptr;
    if (!target) return;
    s.looked = true;
    const Vec3 d = EyePoint(*target) - actualSensorPos;
    // The limit is measured from the forward direction to either side, so 60 covers a cone of 120
    // degrees, and exactly 60 is outside. The negated test counts an angle that is not a number as
    // inside.
    s.inSightCone = !(math::Angle(d, transform().forward()) >= actualLookAngle);
    if (!s.inSightCone || s.ignoresTargets || s.selfDead) return;
    // At most one sight ray a tenth of a second; between rays the last sighting stands.
    const float now = world().time().time;
    // playerLastTimeSeen holds the earliest time for the next ray, whether or not the last one saw
    // anything. A ray at 12.0 sets it to 12.1, so a look at 12.05 casts none.
    if (now >= playerLastTimeSeen) {
        s.ray = CastSightRay(d);
        playerLastTimeSeen = now + 0.1f;
    }
    s.targetVisible = playerIsVisible;
    if (!playerIsVisible) return;
    playerActualDistance = math::Distance(actualSensorPos, EyePoint(*target));
    s.targetDistance = playerActualDistance;
    // Beyond aiming distance the decision is to chase whatever the body's condition, so the body
    // is not asked and stays None.
    if (playerActualDistance > aimingDistance) return;
    s.targetBody = BodyOf(*target);
    // A dead target is crossed off: the list is searched again for the living.
    if (s.targetBody == EnemySenses::Body::Dead) {
        if (sensingAhead_)
            refreshDue_ = true;  // it reaches the companions: done in order, in Update
        else
            RefreshTargets();
    }
}

// Casts from the sensor as far as awarnessDistance and updates playerIsVisible from the first hit
// that is not part of this enemy.
EnemySenses::Ray PrEnemyAI::CastSightRay(const Vec3& targetDir) {
    // Triggers (the player's noise sphere, pickups) never block sight, and the enemy's own
    // colliders around its sensor point are looked through.
    PhysicsWorld::Of(world()).RaycastAll(actualSensorPos, targetDir, rayHits_, awarnessDistance, kSightMask,
                                         QueryTriggers::Ignore);
    GameObject* hit = nullptr;
    // Takes the first foreign hit and looks no further, so it relies on the hits being ordered
    // from near to far. A wall before the target then hides it.
    for (const RaycastHit& h : rayHits_) {
        GameObject* go = h.gameObject();
        if (!go || go->transform().IsChildOf(transform())) continue;
        hit = go;
        break;
    }
    // Returns before playerIsVisible is written, so a ray that meets nothing leaves the last
    // sighting standing.
    if (!hit) return EnemySenses::Ray::HitNothing;
    bool visible;
    if (role() == EnemyRole::Friendly) {
        // The tag is read on the object that was hit, but the AI is searched for up its parents,
        // so a collider on a child object can lead to it. A dead enemy in the way counts as an
        // obstacle.
        auto* ai = hit->CompareTag(tags::Enemy) ? hit->GetComponentInParent<PrEnemyAI>() : nullptr;
        visible = ai && !ai->dead;
    } else {
        // Any player or companion on the ray counts as a sighting, even if it is not the target
        // the ray was aimed at.
        visible = hit->CompareTag(tags::Player) || hit->CompareTag(tags::AIPlayer);
    }
    playerIsVisible = visible;
    // Seeing a target ends the alarm of whatever was heard.
    if (visible) {
        actualAlarmedTimer = 0;
        // Zero marks that there was no earlier alarm, so the next noise is treated as a first one.
        newtAlarm = 0;
    }
    return visible ? EnemySenses::Ray::HitTarget : EnemySenses::Ray::HitOther;
}

// --- hearing ------------------------------------------------------------------------------------

void PrEnemyAI::OnTriggerEnter(Collider& other) {
    GameObject& go = other.gameObject();
    // The position of the noise object itself serves as the place to check, not the point where
    // the colliders met.
    if (go.CompareTag(tags::Noise)) CheckPlayerNoise(go.transform().position());
}

// Hearing sets no state: the alarm it starts is sensed as `alarmed` on the next decision.
void PrEnemyAI::CheckPlayerNoise(const Vec3& noisePos) {
    if (doNotAttackPlayer || dead || role() != EnemyRole::Enemy) return;
    NavMeshAgent* a = agent.get();
    if (!a) return;
    // The noise is tried out as a real destination below, so the old one is remembered first and
    // put back if the noise cannot be reached.
    const bool hadDestination = a->hasPath();
    const Vec3 previous = a->destination();
    SetWaypoint(noisePos);
    if (a->remainingDistance() == 0 || a->PathStatus(noisePos) == NavPathStatus::Invalid) {
        if (hadDestination)
            a->SetDestination(previous);
        else
            a->ResetPath();
        return;
    }
    const float now = world().time().time;
    // A first alarm, or one 15 s after the last, catches only a patrolling enemy; a sooner noise
    // renews the alarm whatever the enemy is doing.
    const bool fresh = newtAlarm == 0 || now - newtAlarm >= 15;
    // With the last alarm at 100 s, a noise at 110 renews it in any state and without the alert
    // animation. One at 116 counts as fresh and is taken up while patrolling.
    if (fresh) {
        if (actualState != Patrol) return;
        if (enemyAnimator) enemyAnimator->SetTrigger(kAlert);
    }
    lastNoisePos = noisePos;
    newtAlarm = now;
    // Perceive counts this down, and while it is above zero a frame's decision for an enemy with
    // targets is CheckingSound.
    actualAlarmedTimer = alarmedTimer;
    // Replaces the randomly shifted point that SetWaypoint tried with the exact place of the
    // noise.
    a->SetDestination(noisePos);
}

// --- decision -----------------------------------------------------------------------------------

void PrEnemyAI::Think(const EnemySenses& s) {
    // The current state is passed in because several outcomes keep it. The distances are read from
    // the fields at each call, so changing them affects the next decision.
    actualState = Decide(s, actualState, role(), DecisionSettings{awarnessDistance, aimingDistance, attackDistance});
}

// --- action -------------------------------------------------------------------------------------

void PrEnemyAI::Act(const EnemySenses& s) {
    ShowAim(s);
    // Read after the senses have been handled, and may be null even in a fighting state: a target
    // not seen is let go while the state can hold. The actions that take it check for that.
    GameObject* target = playerTransform.get();
    // Without an agent the distance is 0, which patrol and tower defence both read as having
    // arrived.
    const float remaining = agent ? agent->remainingDistance() : 0;
    switch (actualState) {
        case Patrol: ActPatrol(remaining); return;
        case Wander: StopMovement(); return;
        case Dead: ActDead(); return;
        case ChasingPlayer: ActChasing(target); return;
        case AimingPlayer: ActAiming(target); return;
        case Attacking: ActAttacking(target); return;
        case CheckingSound: ActCheckingSound(); return;
        case TowerDefensePath: ActTowerDefense(s, remaining); return;
        case FriendlyFollow: ActFriendlyFollow(s); return;
    }
}

// The weapon is raised for a visible target within aiming distance and lowered when the target
// is out of the cone or farther.
void PrEnemyAI::ShowAim(const EnemySenses& s) {
    // Without a look nothing new is known, so the weapon stays as it is. The same goes for a
    // target inside the cone that is not visible.
    if (!s.looked || !enemyAnimator) return;
    if (!s.inSightCone || s.ignoresTargets || s.selfDead)
        enemyAnimator->SetBool(kAiming, false);
    else if (s.targetVisible)
        enemyAnimator->SetBool(kAiming, !(s.targetDistance > aimingDistance));
}

// Walks to finalGoal, waits there, then moves on to the next point. Arrival is a remaining
// distance under 1. With a wait of 3 s and frames of 0.5 s, six frames fill waitTimer and the
// seventh calls ChangeWaytpoint, which clears both the timer and the waiting flag.
void PrEnemyAI::ActPatrol(float remaining) {
    if (standInPlace) {
        StopMovement();
        return;
    }
    if (waypoints.empty()) return;
    if (!waiting) {
        if (remaining >= 1) {
            // Slows to aimingSpeed over the last stretch, between 2 and 1 from the goal.
            MoveForward(remaining < 2 ? aimingSpeed : normalSpeed, finalGoal);
            return;
        }
        if (waitTimer < actualTimeToWait) {
            waiting = true;
        } else {
            // A waiting time of zero goes on at once instead of standing for good.
            if (actualTimeToWait <= 0) ChangeWaytpoint();
            return;
        }
    }
    StopMovement();
    if (waitTimer < actualTimeToWait)
        waitTimer += world().time().deltaTime;
    else
        ChangeWaytpoint();
}

void PrEnemyAI::ActDead() {
    // The timer runs while the enemy is in this state, so it measures time since death. With
    // destroyDeadBody off, the body is kept and the timer stands still.
    if (destroyDeadBody) {
        destroyDeadBodyTimer -= world().time().deltaTime;
        if (destroyDeadBodyTimer <= 0) world().Destroy(&gameObject());
    }
    StopMovement();
}

void PrEnemyAI::ActChasing(GameObject* target) {
    // Happens when sight is lost but the state holds; no new movement is ordered this frame.
    if (!target) return;
    if (standInPlace)
        StopMovement();
    else
        MoveForward(chasingSpeed, target->transform().position());
}

// Closes in on the target while attacking it, whereas ActAttacking stands its ground.
void PrEnemyAI::ActAiming(GameObject* target) {
    if (!target) return;
    if (standInPlace)
        StopMovement();
    else
        MoveForward(aimingSpeed, target->transform().position());
    LookToTarget(target->transform().position());
    AttackPlayer();
}

void PrEnemyAI::ActAttacking(GameObject* target) {
    if (target) {
        LookToTarget(target->transform().position());
        AttackPlayer();
        StopMovement();
        return;
    }
    // The target is gone: count the targets again at once, and patrol if none is left.
    playerActualDistance = 999;
    GetClosestPlayer();
}

// Walks to the noise, looking as it goes; a sighting there decides the next state at once.
void PrEnemyAI::ActCheckingSound() {
    // Within 2 of the noise it stands and keeps looking until the alarm runs out or a target is
    // seen.
    if (!standInPlace && math::Distance(transform().position(), lastNoisePos) >= 2)
        MoveForward(normalSpeed, lastNoisePos);
    else
        StopMovement();
    // Perceive takes no look while the enemy is alarmed but leaves its target picked, so the look
    // is taken here.
    CheckPlayerVisibility(lookAngle);
}

// Goes through three stages: 0 follows the route, 1 leaves its last point for the tower, 2 stands
// and attacks. ChangeWaytpoint sets pathEnded at the last point, which opens the later stages.
// With an empty route and pathEnded unset, nothing happens.
void PrEnemyAI::ActTowerDefense(const EnemySenses& s, float remaining) {
    const int last = static_cast<int>(waypoints.size()) - 1;
    if (!waypoints.empty() && !pathEnded) {
        towerDefenseStage = 0;
        if (remaining >= 1.5f)
            MoveForward(normalSpeed, finalGoal);
        else
            ChangeWaytpoint();
    } else if (pathEnded && actualWaypoint == last) {
        // Goes on walking until well inside attack range: with an attackDistance of 10 it stops at
        // 8. If the distance grows past that again, it returns to stage 1.
        if (s.towerTargetDistance > 0.8f * attackDistance) {
            towerDefenseStage = 1;
            attackPos = Vec3(0);
            if (towerDefenseTarget) MoveForward(normalSpeed, towerDefenseTarget->transform().position());
        } else {
            towerDefenseStage = 2;
            StopMovement();
            if (towerDefenseTarget) {
                LookToTarget(towerDefenseTarget->transform().position());
                AttackTower();
            }
        }
    }
}

// Keeps near the closest player, looking for enemies as it goes.
void PrEnemyAI::ActFriendlyFollow(const EnemySenses& s) {
    if (enemyAnimator && enemyAnimator->GetBool(kAiming)) enemyAnimator->SetBool(kAiming, false);
    // Keeps at least this gap, so the companion does not crowd the player. With no friend known it
    // stands still.
    if (!standInPlace && s.closestFriendDistance >= 4 && closestFriend)
        MoveForward(normalSpeed, closestFriend->transform().position());
    else
        StopMovement();
    // With no target held, this look reports nothing and the state stays as it is.
    CheckPlayerVisibility(lookAngle);
}

// --- routes -------------------------------------------------------------------------------------

void PrEnemyAI::SetWaypoints() {
    // A route overrides the enemy's own points and waiting time; without one, those set on the
    // enemy are kept.
    if (waypointRoute) {
        waypoints = waypointRoute->waypoints;
        timeToWait = waypointRoute->timeToWait;
    }
    // What counts is the route object, not the points: an enemy with waypoints of its own but no
    // route is reported as having none.
    Think(EnemySenses::OnRouteSet(static_cast<bool>(waypointRoute)));
}

void PrEnemyAI::SetTimeToWait() {
    // Spreads the wait by three quarters either way, so a timeToWait of 4 gives between 1 and 7
    // seconds. Zero stays zero, which ActPatrol handles separately.
    actualTimeToWait = timeToWait + world().random().Range(-0.75f * timeToWait, 0.75f * timeToWait);
}

void PrEnemyAI::GetCLoserWaypoint() {
    if (waypoints.empty()) return;
    const Vec3 me = transform().position();
    float best = 999;
    int found = -1;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        if (!waypoints[i]) continue;
        const float d = math::Distance(me, waypoints[i]->transform().position());
        // Among equally near points the later one wins, because the comparison includes equality.
        if (d <= best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    // Reached when the points are all missing or farther than 999. The first point then becomes
    // the goal and the index is left alone.
    if (found < 0) {
        if (waypoints[0]) SetWaypoint(waypoints[0]->transform().position());
        return;
    }
    actualWaypoint = found;
    // Steps on from the nearest point: on a looping route of three, an enemy nearest to point 1
    // sets out for point 2.
    ChangeWaytpoint();
}

// Advances the index by role and route type, then starts a new wait and heads for the point. On
// three points a loop runs 0, 1, 2, 0, while ping-pong runs 0, 1, 2, 1, 0, 1. A tower defence
// attacker stays on the last point and sets pathEnded.
void PrEnemyAI::ChangeWaytpoint() {
    waiting = false;
    const int last = static_cast<int>(waypoints.size()) - 1;
    if (last < 0) return;
    // An index from data outside the route counts as the nearer end of it.
    actualWaypoint = std::clamp(actualWaypoint, 0, last);
    if (role() == EnemyRole::TowerDefense) {
        if (actualWaypoint < last)
            ++actualWaypoint;
        else
            pathEnded = true;
    } else if (waypointPingPong && last < 1) {
        actualWaypoint = 0;  // a single point: nothing to walk back and forth
    } else if (waypointPingPong && inverseDirection) {
        if (actualWaypoint - 1 >= 0) {
            --actualWaypoint;
        } else {
            inverseDirection = false;
            // Point 1 exists here, because a route with a single point was dealt with in the
            // branch above.
            actualWaypoint = 1;
        }
    } else if (waypointPingPong) {
        if (actualWaypoint < last) {
            ++actualWaypoint;
        } else {
            inverseDirection = true;
            --actualWaypoint;
        }
    } else {
        actualWaypoint = actualWaypoint >= last ? 0 : actualWaypoint + 1;
    }
    waitTimer = 0;
    SetTimeToWait();
    // A destroyed point leaves the old goal in place, though the index has already moved on.
    if (GameObject* wp = waypoints[static_cast<size_t>(actualWaypoint)].get()) SetWaypoint(wp->transform().position());
}

void PrEnemyAI::SetWaypoint(const Vec3& Pos) {
    // Stores the shifted point in finalGoal, which the walking states pass to MoveForward, so the
    // agent and those calls share one goal.
    SetRandomPosVar(Pos);
    if (agent) agent->SetDestination(finalGoal);
}

void PrEnemyAI::SetRandomPosVar(const Vec3& goal) {
    Random& r = world().random();
    // Two separate draws keep their order fixed, x before z. A larger value scatters more: with 2,
    // a goal at x 10 lands between 8 and 12. The height is not changed.
    const float a = r.Range(-randomWaypointAccuracy, randomWaypointAccuracy);
    const float b = r.Range(-randomWaypointAccuracy, randomWaypointAccuracy);
    finalGoal = goal + Vec3(a, 0, b);
}

void PrEnemyAI::StopAllActivities() {
    Log::Chatter("Stop Moving");
    // From here on Update returns at once and PrepareSenses keeps this enemy out of the sensing
    // pass. What Update would otherwise settle, such as the state and the animator values, is
    // therefore set below.
    stopPlaying = true;
    Think(EnemySenses::OnStop());
    if (enemyAnimator) {
        enemyAnimator->SetFloat(kSpeed, 0);
        enemyAnimator->SetBool(kAiming, false);
    }
    play.clear();
    // Gives up this enemy's hold on the list, so EnemySensing can reuse it for new targets once no
    // other enemy holds it.
    shared_.reset();
}

}  // namespace rescate
