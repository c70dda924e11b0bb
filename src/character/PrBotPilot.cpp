#include "character/PrBotPilot.h"

#include <cstdio>
#include <vector>

#include "character/PrDesktopControls.h"
#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Joystick.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrTurret.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {
namespace {
constexpr float kWeaponSwapPause = 1.5f;  // seconds between swaps of an empty weapon
constexpr int kGrenadesKept = 2;           // grenades it keeps for props
constexpr float kAimReach = 50;            // metres to the aim point at a full push of the stick
constexpr float kThrowAim = 0.8f;          // seconds the stick holds a grenade's distance

// A rival player who has fallen: dead, or no longer tagged as a player.
bool Down(const GameObject& go) {
    if (!go.CompareTag(tags::Player)) return go.tag() == tags::Untagged();
    DamageTarget t = DamageTargets::Find(go, TargetKind::Character);
    return t && t.dead();
}
}  // namespace

RESCATE_REFLECT(PrBotPilot) {
    using C = PrBotPilot;
    r.field("sightRange", &C::sightRange)
        .field("fireRange", &C::fireRange)
        .field("keepDistance", &C::keepDistance)
        .field("wanderRadius", &C::wanderRadius)
        .field("grenadeInterval", &C::grenadeInterval)
        .field("kills", &C::kills)
        .field("huntPlayers", &C::huntPlayers)
        .field("respawnDelay", &C::respawnDelay)
        .field("swapWeapons", &C::swapWeapons);
}

void PrBotPilot::Start() {
    if (!world().bot()) {
        SetEnabled(false);
        return;
    }
    controller_ = GetComponent<PrTopDownCharController>();
    inventory_ = GetComponent<PrTopDownCharInventory>();
    if (PrTopDownCharController* c = controller_.get(); c && c->playerCtrlMap.size() >= 2) {
        horizontal_ = Name(c->playerCtrlMap[InputSlot::Horizontal]);
        vertical_ = Name(c->playerCtrlMap[InputSlot::Vertical]);
    }
    // The autopilot aims with the stick, as a pad player does.
    if (PrTopDownCharController* c = controller_.get()) {
        c->JoystickEnabled = true;
        c->ActivateJoystick(true);
    }
    if (PrTopDownCharController* c = controller_.get(); c && c->playerNmb >= 1 && c->playerNmb <= 4)
        startButton_ = Name("Player" + std::to_string(c->playerNmb) + "Start");
    home_ = lastPos_ = transform().position();
    // Room for the longest way the mesh gives, so a farther goal in the fight grows nothing.
    planned_.corners.reserve(NavMesh::kMaxCorridor);
    path_.reserve(NavMesh::kMaxCorridor);
    if (GameObject* r = world().Find("BotRoute"))
        for (Transform* c : r->transform().children()) route_.push_back(&c->gameObject());
    PickWanderPoint();
    Log::Info("Autopilot plays " + gameObject().name());
}

GameObject* PrBotPilot::NearestEnemy(float& distance) const {
    std::vector<GameObject*>& enemies = scratch_;
    enemies.clear();
    world().FindGameObjectsWithTag(tags::Enemy, enemies);
    GameObject* best = nullptr;
    distance = sightRange;
    const Vec3 me = transform().position();
    for (GameObject* e : enemies) {
        // The distance first: only one nearer than the best so far is worth the other checks.
        const float d = math::Distance(me, e->transform().position());
        if (d >= distance) continue;
        if (DamageTarget t = DamageTargets::Find(*e, TargetKind::EnemyAI); t && t.dead()) continue;
        // On an errand through a level it leaves alone whom it cannot see.
        if (!route_.empty() && !Seen(*e)) continue;
        distance = d;
        best = e;
    }
    return best;
}

GameObject* PrBotPilot::NearestRival(float& distance) const {
    const PrTopDownCharInventory* inv = inventory_.get();
    if (!huntPlayers || !inv) return nullptr;
    std::vector<GameObject*>& players = scratch_;
    players.clear();
    world().FindGameObjectsWithTag(tags::Player, players);
    GameObject* best = nullptr;
    const Vec3 me = transform().position();
    for (GameObject* p : players) {
        if (p == &gameObject()) continue;
        DamageTarget t = DamageTargets::Find(*p, TargetKind::Character);
        if (!t || t.dead() || t.team() == inv->team) continue;
        float d = math::Distance(me, p->transform().position());
        if (!best || d < distance) {
            distance = d;
            best = p;
        }
    }
    return best;
}

void PrBotPilot::PressStartWhenDown() {
    if (!huntPlayers || startButton_.id() == Name().id()) return;
    Input& in = Input::Of(world());
    // One frame held, then released, so the press reads as a fresh button-down.
    if (startHeld_) {
        in.SetVirtualButton(startButton_, false);
        startHeld_ = false;
        return;
    }
    deadTimer_ += world().time().deltaTime;
    if (deadTimer_ < respawnDelay) return;
    deadTimer_ = 0;
    in.SetVirtualButton(startButton_, true);
    startHeld_ = true;
}

void PrBotPilot::OnDestroy() {
    // A press left held would hide the next one from the game controller.
    if (startHeld_) Input::Of(world()).SetVirtualButton(startButton_, false);
    startHeld_ = false;
}

void PrBotPilot::PickWanderPoint() {
    Random& rnd = world().random();
    // One draw a statement, so every compiler draws x first.
    float x = rnd.Range(-wanderRadius, wanderRadius);
    float z = rnd.Range(-wanderRadius, wanderRadius);
    wander_ = home_ + Vec3(x, 0, z);
}

void PrBotPilot::Drive(const Vec3& move, const Vec3& aim, bool fire) {
    Input& in = Input::Of(world());
    Vec2 m = PrDesktopControls::StickFor(controller_.get(), move);
    in.SetVirtualAxis(horizontal_, m.x);
    in.SetVirtualAxis(vertical_, m.y);
    PrTopDownCharInventory* inv = inventory_.get();
    if (!inv || !inv->variableJoystickFire) return;
    Vec2 a = glm::length(aim) > 1e-3f ? PrDesktopControls::StickFor(controller_.get(), aim) : Vec2(0, 0);
    // A grenade flies as far as the aim point, which lies as far ahead as the stick is pushed
    // (50 m at full push): while one is thrown the stick holds the target's distance.
    if (throwAim_ > 0) {
        inv->variableJoystickFire->SetInput(a * std::clamp(throwDistance_ / kAimReach, 0.05f, 0.45f));
        return;
    }
    inv->variableJoystickFire->SetInput(fire ? a : a * 0.35f);
}

void PrBotPilot::KeepArmed(bool fighting) {
    PrTopDownCharInventory* inv = inventory_.get();
    PrWeapon* w = inv ? inv->activeWeapon() : nullptr;
    weaponSwap_ -= world().time().deltaTime;
    if (!w || w->Reloading) return;
    const bool spare = w->ActualClips != 0;
    // An empty magazine is reloaded at once; a low one when nobody is about.
    if (spare && (w->ActualBullets == 0 || (!fighting && w->ActualBullets < w->Bullets / 3))) {
        inv->WeaponReload();
    } else if (!spare && w->ActualBullets == 0 && weaponSwap_ <= 0) {
        weaponSwap_ = kWeaponSwapPause;
        inv->ChangeWeapon();  // out of ammunition for this one: the other may have some
    }
}

void PrBotPilot::Update() {
    if (!huntPlayers) CollectReward();
    PrTopDownCharInventory* inv = inventory_.get();
    if (!controller_ || !inv || inv->isDead) {
        if (controller_) Drive(Vec3(0), Vec3(0), false);
        PressStartWhenDown();
        return;
    }
    const float dt = world().time().deltaTime;
    const Vec3 me = transform().position();

    if (GameObject* old = target_.get())
        if (DamageTarget t = DamageTargets::Find(*old, TargetKind::EnemyAI); (t && t.dead()) || Down(*old)) {
            ++kills;
            char line[48];
            std::snprintf(line, sizeof line, "Autopilot: enemy down (%d)", kills);
            Log::Info(line);
            target_ = nullptr;
            if (swapWeapons && inv->Weapon.size() > 1) inv->ChangeWeapon();
        }
    float dist = 0;
    GameObject* enemy = NearestEnemy(dist);
    bool prop = false;
    if (!enemy && !huntPlayers) prop = (enemy = NearestDestroyable(dist)) != nullptr;
    float turretDist = 0;
    if (GameObject* turret = huntPlayers || prop ? nullptr : NearestDestroyable(turretDist, true); turret && (!enemy || turretDist < dist)) {
        enemy = turret;
        dist = turretDist;
        prop = true;
    }
    float rivalDist = 0;
    if (GameObject* rival = NearestRival(rivalDist); rival && (!enemy || rivalDist < dist)) {
        enemy = rival;
        dist = rivalDist;
    }
    // With nothing left to shoot it stops trading fire and goes on (an ammunition pickup may be
    // among its errands).
    if (PrWeapon* w = inv->activeWeapon(); enemy && w && !w->Reloading && w->ActualBullets == 0 && w->ActualClips == 0 && weaponSwap_ > 0)
        enemy = nullptr;
    target_ = enemy;

    Vec3 move(0), aim(0);
    bool fire = false;
    onPath_ = false;
    throwAim_ -= dt;
    if (enemy) {
        Vec3 to = enemy->transform().position() - me;
        to.y = 0;
        Vec3 dir = math::Normalized(to);
        Vec3 side = glm::cross(math::Up, dir) * strafeSign_;
        strafeTimer_ += dt;
        if (strafeTimer_ > 2.5f) {
            strafeTimer_ = 0;
            strafeSign_ = -strafeSign_;
        }
        // One it cannot see yet is walked to along the level's ways, not through the wall between.
        const bool low = prop && !enemy->GetComponent<PrTurret>();
        const bool seen = Seen(*enemy, low);
        // Closing in follows the level's ways too: the straight line may run along a wall.
        if (!seen || dist > keepDistance + 2)
            move = Toward(enemy->transform().position()) + (seen ? side * 0.3f : Vec3(0));
        else if (dist < keepDistance - 2)
            move = -dir + side * 0.5f;
        else
            move = side;
        aim = dir;
        fire = seen && dist < fireRange;
        grenadeTimer_ += dt;
        // A prop is worth a grenade sooner: it does not move and may set off its neighbours.
        const float interval = prop ? 1.5f : grenadeInterval;
        // Two are kept for props, which stand still for a well-aimed throw.
        const float nearest = prop ? 4.0f : 8.0f;
        if (grenadeTimer_ > interval && seen && dist > nearest && dist < 14 && inv->grenadesCount > (prop ? 0 : kGrenadesKept)) {
            grenadeTimer_ = 0;
            throwAim_ = kThrowAim;
            throwDistance_ = dist;
            inv->lanzaGranadas();
        }
    } else if (!Errand(move)) {
        Vec3 to = wander_ - me;
        to.y = 0;
        if (math::Magnitude(to) < 1.5f) PickWanderPoint();
        move = math::Normalized(to);
    }
    KeepArmed(enemy != nullptr);

    // Walk around what stands in the way, and give up on a spot it cannot reach.
    if (detour_ > 0) {
        detour_ -= dt;
        move = glm::cross(math::Up, math::Normalized(move)) * strafeSign_;
    } else if (!onPath_ && glm::length(move) > 0.1f) {
        RaycastHit hit;
        Vec3 eye = me + Vec3(0, 0.8f, 0);
        if (PhysicsWorld::Of(world()).Raycast(eye, math::Normalized(move), hit, 1.2f, kAllLayers, QueryTriggers::Ignore) &&
            hit.collider && &hit.collider->gameObject() != &gameObject() &&
            !hit.collider->gameObject().transform().IsChildOf(transform()))
            detour_ = 0.8f;
    }
    stuckTimer_ += dt;
    if (stuckTimer_ > 2.0f) {
        if (math::Distance(me, lastPos_) < 0.5f && glm::length(move) > 0.1f) {
            PickWanderPoint();
            strafeSign_ = -strafeSign_;
            detour_ = 1.0f;
        }
        stuckTimer_ = 0;
        lastPos_ = me;
    }
    // Fire and spikes hurt at every tick: a fight is fought from outside them (walking a way
    // through one is left alone, or a trap across a corridor would hold it back for good).
    if (enemy)
        if (Vec3 out = OutOfTraps(me); glm::length(out) > 0) move = out;
    Drive(move, aim, fire);
}

}  // namespace rescate
