/*
 * Runs a sphere query, turns the colliders into object handles, then messages the objects that
 * still exist at their turn.
 */
#include "weapons/CheckOverlap.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(CheckOverlap) {}

void CheckOverlap::ExplosionDamage(const Vec3& center, float radius) {
    PhysicsWorld::Of(world()).OverlapSphere(center, radius, found_);
    // Handles, because a receiver may take other colliders away.
    std::vector<Ref<GameObject>> hit;
    for (Collider* c : found_) hit.emplace_back(&c->gameObject());
    // Emptied before messages go out, since a receiver may destroy colliders and leave these raw
    // pointers dangling.
    found_.clear();
    for (const Ref<GameObject>& r : hit)
        if (GameObject* go = r.get()) go->SendMessage(msg::AddDamage, {}, true);
}

}  // namespace rescate
