// The autopilot's errands when nobody is to be fought: take every pickup, use the devices that
// will start (a refused one is tried again after the next pickup, which may be its key), then
// walk the scene's route.
#include "character/PrBotPilot.h"

#include "character/PrTopDownCharInventory.h"
#include "character/UsableDeviceLink.h"
#include <nlohmann/json.hpp>

#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/DamageTargets.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
constexpr float kRouteReach = 1.2f;   // metres from a route point that count as there
constexpr float kSpotMemory = 1.0f;   // metres around a taken pickup's spot it ignores
constexpr float kPressPause = 0.5f;   // seconds between presses of use
constexpr float kUnreachableFor = 4;  // seconds an unreachable pickup or device is left alone
constexpr float kCloseBy = 5;         // metres within which a pickup is taken on the way
constexpr float kPropPatience = 15;   // seconds it walks after one prop before it leaves it
}  // namespace

// A prop that a running objective wants destroyed: it stands under that objective's object.
// The objectives live above the character, so their flag is read through its reflected field.
bool PrBotPilot::UnderRunningObjective(const GameObject& go) {
    static const ClassInfo* objective = ClassInfo::Find("PrObjective");
    static const FieldInfo* active = objective ? objective->FindFieldNamed("objectiveActive") : nullptr;
    if (!objective || !active) return false;
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        if (Behaviour* b = t->gameObject().GetComponent(*objective)) return active->save(b) == true;
    return false;
}

bool PrBotPilot::Seen(const GameObject& enemy, bool low) const {
    // Along the line its shots take, from the gun to the target's chest, or a low prop's middle:
    // what stops a bullet (a console, low cover) hides the target.
    const Vec3 eye = transform().position() + Vec3(0, 1.2f, 0);
    const Vec3 to = enemy.transform().position() + Vec3(0, low ? 0.6f : 1.2f, 0) - eye;
    const float d = math::Magnitude(to);
    if (d < 1e-3f) return true;
    RaycastHit hit;
    if (!PhysicsWorld::Of(world()).Raycast(eye, to / d, hit, d, kAllLayers, QueryTriggers::Ignore) || !hit.collider) return true;
    const Transform& t = hit.collider->gameObject().transform();
    return &t == &enemy.transform() || t.IsChildOf(enemy.transform()) || t.IsChildOf(transform());
}

GameObject* PrBotPilot::NearestTagged(Name tag, float within) const {
    std::vector<GameObject*>& found = scratch_;
    found.clear();
    world().FindGameObjectsWithTag(tag, found);
    const Vec3 me = transform().position();
    GameObject* best = nullptr;
    float bestD = within;
    for (GameObject* go : found) {
        const Vec3 p = go->transform().position();
        bool skip = !go->activeInHierarchy() || go->destroying();
        if (tag == tags::Destroyable || tag == tags::Enemy) {
            const DamageTarget t = DamageTargets::Find(*go, tag == tags::Enemy ? TargetKind::EnemyAI : TargetKind::Destroyable);
            skip = skip || !t || t.dead() || (inventory_ && t.team() == inventory_->team);
            skip = skip || (tag == tags::Destroyable && !UnderRunningObjective(*go));
        }
        for (const Vec3& t : taken_) skip = skip || (tag == tags::Pickup && math::Distance(t, p) < kSpotMemory);
        if (tag == tags::Usable) {
            UsableDeviceLink* device = UsableDeviceLink::On(*go);
            skip = skip || !device || !device->DeviceEnabled();
            for (const Ref<GameObject>& r : refused_) skip = skip || r.get() == go;
        }
        for (const Unreachable& u : unreachable_) skip = skip || (u.what.get() == go && u.until > world().time().time);
        if (skip) continue;
        const float d = math::Distance(me, p);
        if (d < bestD) {
            bestD = d;
            best = go;
        }
    }
    // Behind a locked door or beyond a gap: left for a while, so the rest of the level goes on.
    if (best && !Reachable(best->transform().position())) {
        unreachable_.push_back({best, world().time().time + kUnreachableFor});
        return nullptr;
    }
    return best;
}

bool PrBotPilot::Errand(Vec3& move) {
    PrTopDownCharInventory* inv = inventory_.get();
    if (!inv) return false;
    move = Vec3(0);
    const double now = world().time().time;
    std::erase_if(unreachable_, [now](const Unreachable& u) { return u.until <= now || !u.what; });
    // A use or a pickup under way: stand still until it ends.
    if (inv->UsingObject) return true;
    useWait_ -= world().time().deltaTime;
    if (useWait_ <= 0) {
        if (GameObject* p = inv->PickupObj.get()) {
            taken_.push_back(p->transform().position());
            refused_.clear();
            Log::Info("Autopilot takes " + p->name());
            inv->presiona();
            useWait_ = kPressPause;
            return true;
        }
        if (GameObject* d = inv->UsableObject.get()) {
            bool refused = false;
            for (const Ref<GameObject>& r : refused_) refused = refused || r.get() == d;
            UsableDeviceLink* device = UsableDeviceLink::On(*d);
            if (!refused && device && device->DeviceEnabled()) {
                inv->presiona();
                useWait_ = kPressPause;
                if (inv->UsingObject)
                    Log::Info("Autopilot uses " + d->name());
                else
                    refused_.push_back(d);
                return true;
            }
        }
    }
    // What lies close by is taken on the way; then the objective, while a way leads to it; then
    // the rest of the pickups and the devices (the key and the console of a door in the way).
    GameObject* goal = NearestTagged(tags::Pickup, kCloseBy);
    bool waiting = false;
    if (!goal) {
        const ObjectiveStep step = ObjectiveErrand(move);
        if (step == ObjectiveStep::Going) return true;
        waiting = step == ObjectiveStep::Waiting;
    }
    if (!goal) goal = NearestTagged(tags::Pickup);
    if (!goal) goal = NearestTagged(tags::Usable);
    if (!goal && waiting) return true;  // the next objective starts in a moment, here
    // Props to break: a destroy objective of several targets has no compass.
    if (!goal) {
        goal = NearestTagged(tags::Destroyable);
        if (goal != propGoal_.get()) {
            propGoal_ = goal;
            propChase_ = 0;
        }
        propChase_ += world().time().deltaTime;
        // One that will not break in a while (out of its reach, or too tough) is left for good.
        if (goal && propChase_ > kPropPatience) {
            unreachable_.push_back({goal, 1e18});
            propGoal_ = nullptr;
            goal = nullptr;
        }
    }
    while (!goal && routeIndex_ < route_.size()) {
        GameObject* p = route_[routeIndex_].get();
        if (p && math::Distance(transform().position(), p->transform().position()) > kRouteReach) {
            goal = p;
        } else if (routeIndex_ + 1 < route_.size()) {
            ++routeIndex_;
        } else {
            break;
        }
    }
    // At the route's end with the level not done: go and find who is left.
    if (!goal) goal = NearestTagged(tags::Enemy);
    if (!goal) return routeIndex_ < route_.size() || !route_.empty();
    if (!goal) return false;
    if (FlatDistance(goal->transform().position(), transform().position()) > 0.3f) move = Toward(goal->transform().position());
    return true;
}

}  // namespace rescate
