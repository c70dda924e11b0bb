// The autopilot and the level's objectives: it walks where the compass points, stays at a
// target the compass has let go of while the target is still there (a zone to hold), waits a
// moment for the next objective, and shoots the breakable props it sees ahead.
#include "character/PrBotPilot.h"

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "weapons/DamageTargets.h"
#include "weapons/PrTraps.h"
#include "weapons/PrTurret.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/TrapCensus.h"

namespace rescate {

namespace {
constexpr float kStayRadius = 1.2f;   // metres from a held target that count as there
constexpr float kNextObjective = 4;   // seconds: the objectives' delay, and a little more
constexpr float kPropAhead = 0.3f;
constexpr float kRewardLookEvery = 0.25f;  // seconds between looks for the reward button
constexpr float kReachCheckEvery = 0.5f;  // seconds between looks for a way to the target    // cosine of the widest angle ahead it shoots props at
}  // namespace

PrBotPilot::ObjectiveStep PrBotPilot::ObjectiveErrand(Vec3& move) {
    PrTopDownCharInventory* inv = inventory_.get();
    if (!inv) return ObjectiveStep::None;
    const Vec3 me = transform().position();
    const float dt = world().time().deltaTime;
    if (GameObject* t = inv->CompassActive ? inv->CompassTarget.get() : nullptr; t && t != objectiveTarget_.get()) {
        objectiveTarget_ = t;
        reachCheck_ = 0;
        Log::Info("Autopilot follows the compass to " + t->name());
    }
    GameObject* target = objectiveTarget_.get();
    // An objective that has ended takes what it watched away or out of play.
    if (target && (target->destroying() || !target->activeInHierarchy()) && !inv->CompassActive) {
        objectiveTarget_ = nullptr;
        target = nullptr;
        objectiveHold_ = kNextObjective;
    }
    if (!target) {
        if (objectiveHold_ <= 0) return ObjectiveStep::None;
        objectiveHold_ -= dt;
        return ObjectiveStep::Waiting;
    }
    // Still hidden (what a camera guards) or behind a locked door: the other errands come first.
    if (!target->activeInHierarchy()) return ObjectiveStep::None;
    reachCheck_ -= dt;
    if (reachCheck_ <= 0) {
        reachCheck_ = kReachCheckEvery;
        targetReachable_ = Reachable(target->transform().position());
    }
    if (!targetReachable_) return ObjectiveStep::None;
    if (FlatDistance(target->transform().position(), me) > kStayRadius) move = Toward(target->transform().position());
    return ObjectiveStep::Going;
}

void PrBotPilot::CollectReward() {
    if (rewardTaken_) return;
    rewardLook_ -= world().time().deltaTime;
    if (rewardLook_ > 0) return;
    rewardLook_ = kRewardLookEvery;
    // The level-complete screen's reward button, pressed as a player would, so the run saves it.
    GameObject* reward = world().Find("Reward");
    ui::Button* button = reward ? reward->GetComponent<ui::Button>() : nullptr;
    if (!button || !button->interactable) return;
    rewardTaken_ = true;
    Log::Info("Autopilot collects the reward");
    button->Click();
}

GameObject* PrBotPilot::NearestDestroyable(float& distance, bool turretsOnly) const {
    std::vector<GameObject*>& props = scratch_;
    props.clear();
    world().FindGameObjectsWithTag(tags::Destroyable, props);
    const Vec3 me = transform().position();
    const Vec3 ahead = transform().forward();
    GameObject* best = nullptr;
    distance = fireRange;
    for (GameObject* p : props) {
        DamageTarget t = DamageTargets::Find(*p, TargetKind::Destroyable);
        if (!t || t.dead() || (inventory_ && t.team() == inventory_->team)) continue;
        // A turret that fires at players is a threat wherever it stands round it.
        const PrTurret* turret = p->GetComponent<PrTurret>();
        const bool threat = turret && turret->attackPlayers && turret->isActive;
        if (turretsOnly && !threat) continue;
        // Other props are left alone: bullets that fly over a low one would only be wasted.
        if (!threat && !UnderRunningObjective(*p)) continue;
        Vec3 to = p->transform().position() - me;
        to.y = 0;
        const float d = math::Magnitude(to);
        if (d >= distance || d < 1e-3f || (!threat && p != propGoal_.get() && glm::dot(to / d, ahead) < kPropAhead) || !Seen(*p, !threat)) continue;
        distance = d;
        best = p;
    }
    return best;
}

Vec3 PrBotPilot::OutOfTraps(Vec3 me) const {
    // A fresh search each time: the list once kept every earlier frame's traps, destroyed ones too.
    traps_.clear();
    if (const TrapCensus* c = world().system<TrapCensus>(); !c || c->awake <= 0) return Vec3(0);
    world().FindObjectsOfType(traps_);
    Vec3 out(0);
    for (PrTraps* t : traps_) {
        if (!t->isActive || t->TrapType != PrTraps::AreaDamage || t->damage <= 0) continue;
        bool inside = false;
        for (const Ref<GameObject>& r : t->playerGO)
            if (GameObject* go = r.get(); go && (go == &gameObject() || go->transform().IsChildOf(transform()))) inside = true;
        if (!inside) continue;
        Vec3 away = me - t->transform().position();
        away.y = 0;
        out += glm::length(away) > 1e-3f ? math::Normalized(away) : -transform().forward();
    }
    return glm::length(out) > 1e-3f ? math::Normalized(out) : Vec3(0);
}

}  // namespace rescate
