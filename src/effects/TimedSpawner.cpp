/*
 * Drops timed copies of a prefab at random within 2 units of its object in x and z, at the
 * object's own height.
 */
#include "effects/TimedSpawner.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(TimedSpawner) {
    r.field("prefab", &TimedSpawner::prefab)
        .field("interval", &TimedSpawner::interval)
        .field("lifetime", &TimedSpawner::lifetime)
        .field("spawned", &TimedSpawner::spawned);
}

void TimedSpawner::Update() {
    timer_ += world().time().deltaTime;
    if (timer_ < interval || !prefab) return;
    // Keeps the overshoot so the rhythm does not drift: with interval 1, a timer at 1.3 goes on
    // from 0.3.
    timer_ -= interval;
    // One draw a statement, so every compiler draws x first.
    float x = world().random().Range(-2.0f, 2.0f);
    float z = world().random().Range(-2.0f, 2.0f);
    Vec3 at = transform().position() + Vec3(x, 0, z);
    GameObject* go = world().Instantiate(*prefab, at, math::Identity);
    world().Destroy(go, lifetime);
    ++spawned;
    Log::Chatter("Spawned " + go->name() + " #" + std::to_string(spawned));
}

}  // namespace rescate
