/*
 * Console message, tripwire and camera all end in RaiseAt, which starts the re-arm and lamp timers
 * and reports the given spot to the living enemies in range. Update runs both timers down and, for
 * a watching camera, looks for a player through SeenPlayer at set intervals. The routes share
 * rearmTimer, so a ring from one keeps the others quiet until it runs out.
 */
#include "objectives/LevelAlarm.h"

#include <algorithm>
#include <cmath>

#include "enemies/PrEnemyAI.h"
#include "objectives/SecurityCameraDeactivation.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
constexpr float kLookEvery = 0.2f;  // seconds between a camera's looks
constexpr float kEyeHeight = 1.2f;  // metres above a player's feet that the camera looks for
}  // namespace

RESCATE_REFLECT(LevelAlarm) {
    using C = LevelAlarm;
    r.field("radius", &C::radius)
        .field("tripwire", &C::tripwire)
        .field("watchForPlayers", &C::watchForPlayers)
        .field("eye", &C::eye)
        .field("viewDistance", &C::viewDistance)
        .field("viewAngle", &C::viewAngle)
        .field("rearmTime", &C::rearmTime)
        .field("ringTime", &C::ringTime)
        .field("lamp", &C::lamp)
        .field("ringing", &C::ringing)
        .field("rearmTimer", &C::rearmTimer)
        .field("ringTimer", &C::ringTimer)
        .field("timesRaised", &C::timesRaised);
    r.message<&C::RaiseAlarm>("RaiseAlarm");
}

void LevelAlarm::Awake() {
    if (GameObject* l = lamp.get()) l->SetActive(false);
}

void LevelAlarm::RaiseAlarm() { RaiseAt(transform().position()); }

bool LevelAlarm::RaiseAt(const Vec3& where) {
    if (rearmTimer > 0) return false;
    rearmTimer = rearmTime;
    ringTimer = ringTime;
    ringing = true;
    ++timesRaised;
    if (GameObject* l = lamp.get()) l->SetActive(true);
    Log::Info("Alarm raised at " + gameObject().name());
    enemies_.clear();
    world().FindObjectsOfType(enemies_);
    // The radius is measured from the alarm, not from the intruder: at 30, an enemy 25 metres from
    // the alarm is told however far away the intruder is.
    const Vec3 here = transform().position();
    for (PrEnemyAI* ai : enemies_)
        if (!ai->dead && math::Distance(ai->transform().position(), here) <= radius) ai->CheckPlayerNoise(where);
    // The pointers are raw, so none is kept past this call, when an enemy may be gone.
    enemies_.clear();
    return true;
}

bool LevelAlarm::SwitchedOff() const {
    const auto* cam = gameObject().GetComponent<SecurityCameraDeactivation>();
    return cam && cam->active;
}

GameObject* LevelAlarm::SeenPlayer() {
    const Transform& from = eye ? eye->transform() : transform();
    const Vec3 origin = from.position();
    Vec3 forward = from.forward();
    // Only the heading counts, so tilting the camera down does not narrow its view; one pointing
    // straight down has no heading and sees nobody.
    forward.y = 0;
    if (glm::length(forward) < 1e-4f) return nullptr;
    forward = math::Normalized(forward);
    players_.clear();
    world().FindGameObjectsWithTag(tags::Player, players_);
    const unsigned walls = 1u << world().assets().LayerFromName("Wall");
    for (GameObject* p : players_) {
        const Vec3 target = p->transform().position() + Vec3(0, kEyeHeight, 0);
        Vec3 flat = target - origin;
        flat.y = 0;
        const float distance = glm::length(flat);
        if (distance > viewDistance || distance < 1e-3f) continue;
        // The clamp keeps rounding from pushing the cosine past 1, where acos gives no number. The
        // factor turns radians into degrees to match viewAngle.
        const float angle = std::acos(std::clamp(glm::dot(flat / distance, forward), -1.0f, 1.0f)) * 57.29578f;
        if (angle > viewAngle) continue;
        // The ray ends at the player, so a wall behind them does not hide them.
        const Vec3 ray = target - origin;
        if (PhysicsWorld::Of(world()).Raycast(origin, math::Normalized(ray), glm::length(ray), walls, QueryTriggers::Ignore)) continue;
        return p;
    }
    return nullptr;
}

void LevelAlarm::Update() {
    const float dt = world().time().deltaTime;
    if (rearmTimer > 0) rearmTimer -= dt;
    if (ringing && (ringTimer -= dt) <= 0) {
        ringing = false;
        if (GameObject* l = lamp.get()) l->SetActive(false);
    }
    if (!watchForPlayers || SwitchedOff() || rearmTimer > 0) return;
    // Runs down only while the camera is on and armed.
    if ((lookTimer_ -= dt) > 0) return;
    lookTimer_ = kLookEvery;
    if (GameObject* p = SeenPlayer()) RaiseAt(p->transform().position());
}

void LevelAlarm::OnTriggerEnter(Collider& other) {
    if (!tripwire || !other.gameObject().CompareTag(tags::Player)) return;
    RaiseAt(other.gameObject().transform().position());
}

}  // namespace rescate
