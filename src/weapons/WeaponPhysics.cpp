/*
 * Wraps the physics world's queries and the rigidbody calls so that weapon code deals in game
 * objects instead of colliders and bodies. Queries ignore triggers and turn each collider found
 * into its object; the body calls do nothing on an object without a Rigidbody.
 */
#include "weapons/WeaponPhysics.h"

#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

namespace {
// An unknown layer gives 0, which leaves the caller's mask unchanged; layer 2 gives binary 100, or
// 4.
unsigned LayerBit(World& world, const char* name) {
    int layer = world.assets().LayerFromName(name);
    return layer >= 0 ? (1u << layer) : 0u;
}
}  // namespace

unsigned WeaponPhysics::ProjectileRayMask(World& world) {
    return ~0u & ~LayerBit(world, "Ignore Raycast") & ~LayerBit(world, "Projectile");
}

bool WeaponPhysics::Raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, unsigned mask,
                            WeaponRayHit& hit) {
    // The result goes into a local first, so a miss leaves the caller's hit untouched.
    RaycastHit h;
    if (!PhysicsWorld::Of(world).Raycast(origin, direction, h, maxDistance, mask, QueryTriggers::Ignore) ||
        !h.collider)
        return false;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.object = &h.collider->gameObject();
    return true;
}

void WeaponPhysics::OverlapSphere(World& world, const Vec3& center, float radius, std::vector<GameObject*>& out) {
    // Scratch list kept per thread so its storage is reused. It is emptied after the copy so that
    // no collider pointers linger between calls.
    static thread_local std::vector<Collider*> found;
    PhysicsWorld::Of(world).OverlapSphere(center, radius, found, kAllLayers, QueryTriggers::Ignore);
    out.clear();
    for (Collider* c : found) out.push_back(&c->gameObject());
    found.clear();
}

void WeaponPhysics::SetBodyLive(GameObject& go, bool live) {
    if (auto* body = go.GetComponent<Rigidbody>()) body->SetKinematic(!live);
    if (auto* col = go.GetComponent<Collider>()) col->SetEnabled(live);
}

// The loop ends only because DestroyImmediate removes each collider before the next lookup; a
// deferred destroy would find the same one forever.
void WeaponPhysics::RemoveBodyAndColliders(GameObject& go) {
    World& w = go.world();
    while (auto* col = go.GetComponent<Collider>()) w.DestroyImmediate(col);
    if (auto* body = go.GetComponent<Rigidbody>()) w.DestroyImmediate(body);
}

void WeaponPhysics::AddForce(GameObject& go, const Vec3& force) {
    if (auto* body = go.GetComponent<Rigidbody>()) body->AddForce(force);
}

void WeaponPhysics::AddForceAtPosition(GameObject& go, const Vec3& force, const Vec3& position) {
    if (auto* body = go.GetComponent<Rigidbody>()) body->AddForceAtPosition(force, position);
}

void WeaponPhysics::AddExplosionForce(GameObject& go, float force, const Vec3& position, float radius) {
    if (auto* body = go.GetComponent<Rigidbody>()) body->AddExplosionForce(force, position, radius);
}

GameObject* WeaponPhysics::CollisionObject(const Collision& c, Vec3& normal, Vec3& point) {
    // Without contacts, normal and point keep the values the caller gave them, while the other
    // object is still returned.
    if (c.contactCount > 0) {
        normal = c.GetContact(0).normal;
        point = c.GetContact(0).point;
    }
    return c.gameObject();
}


}  // namespace rescate
