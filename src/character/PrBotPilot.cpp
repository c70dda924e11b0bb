#include "character/PrBotPilot.h"

#include <vector>

#include "character/PrDesktopControls.h"
#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Joystick.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {
namespace {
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
        if (DamageTarget t = DamageTargets::Find(*e, TargetKind::EnemyAI); t && t.dead()) continue;
        // On an errand through a level it leaves alone whom it cannot see.
        if (!route_.empty() && !Seen(*e)) continue;
        float d = math::Distance(me, e->transform().position());
        if (d < distance) {
            distance = d;
            best = e;
        }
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
    inv->variableJoystickFire->SetInput(fire ? a : a * 0.35f);
}

void PrBotPilot::Update() {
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
            Log::Info("Autopilot: enemy down (" + std::to_string(kills) + ")");
            target_ = nullptr;
            if (swapWeapons && inv->Weapon.size() > 1) inv->ChangeWeapon();
        }
    float dist = 0;
    GameObject* enemy = NearestEnemy(dist);
    bool prop = false;
    if (!enemy && !huntPlayers) prop = (enemy = NearestDestroyable(dist)) != nullptr;
    float rivalDist = 0;
    if (GameObject* rival = NearestRival(rivalDist); rival && (!enemy || rivalDist < dist)) {
        enemy = rival;
        dist = rivalDist;
    }
    target_ = enemy;

    Vec3 move(0), aim(0);
    bool fire = false;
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
        if (dist > keepDistance + 2)
            move = dir + side * 0.3f;
        else if (dist < keepDistance - 2)
            move = -dir + side * 0.5f;
        else
            move = side;
        aim = dir;
        fire = dist < fireRange;
        grenadeTimer_ += dt;
        // A prop is worth a grenade sooner: it does not move and may set off its neighbours.
        const float interval = prop ? 1.5f : grenadeInterval;
        if (grenadeTimer_ > interval && dist > 8 && dist < 14 && inv->grenadesCount > 0) {
            grenadeTimer_ = 0;
            inv->lanzaGranadas();
        }
    } else if (!Errand(move)) {
        Vec3 to = wander_ - me;
        to.y = 0;
        if (math::Magnitude(to) < 1.5f) PickWanderPoint();
        move = math::Normalized(to);
        if (PrWeapon* w = inv->activeWeapon(); w && !w->Reloading && w->ActualBullets < w->Bullets / 3) inv->WeaponReload();
    }

    // Walk around what stands in the way, and give up on a spot it cannot reach.
    if (detour_ > 0) {
        detour_ -= dt;
        move = glm::cross(math::Up, math::Normalized(move)) * strafeSign_;
    } else if (glm::length(move) > 0.1f) {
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
    Drive(move, aim, fire);
}

}  // namespace rescate
