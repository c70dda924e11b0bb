#pragma once
// The physics a weapon or projectile uses: rays, blast spheres and the pushes of bodies.
// Lists are filled in place so that a caller reusing them allocates nothing.
#include <vector>

#include "platform/core/Math.h"

namespace rescate {

class Behaviour;
class GameObject;
class World;
struct Collision;

struct WeaponRayHit {
    Vec3 point{0};
    Vec3 normal{0};
    GameObject* object = nullptr;  // the collider's object
};

class WeaponPhysics {
public:
    // Layers a projectile's ray never stops at: "Ignore Raycast" and "Projectile".
    static unsigned ProjectileRayMask(World& world);
    // Closest solid collider along the ray (triggers ignored); maxDistance may be INFINITY.
    static bool Raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, unsigned mask,
                        WeaponRayHit& hit);
    // The object of every solid collider touching the sphere, once per collider.
    static void OverlapSphere(World& world, const Vec3& center, float radius, std::vector<GameObject*>& out);

    // Readies a fired projectile: its body dynamic, its collider on (or the reverse).
    static void SetBodyLive(GameObject& go, bool live);
    // Removes the object's body and colliders at once.
    static void RemoveBodyAndColliders(GameObject& go);
    static void AddForce(GameObject& go, const Vec3& force);
    static void AddForceAtPosition(GameObject& go, const Vec3& force, const Vec3& position);
    static void AddExplosionForce(GameObject& go, float force, const Vec3& position, float radius);
    // The other object and the first contact of a collision; false without contacts.
    static GameObject* CollisionObject(const Collision& c, Vec3& normal, Vec3& point);
};

}  // namespace rescate
