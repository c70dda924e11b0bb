#pragma once
// The physics of one World, on Bullet: colliders and bodies register themselves when enabled;
// each fixed step pushes static and kinematic poses into Bullet, steps it, writes dynamic
// bodies back to their transforms and reports trigger and collision contacts. Queries go
// through Bullet's broad phase and take a layer mask (bit i = layer i).
//
// Contacts: a pair counts when one side moves with a Rigidbody. A trigger pair sends
// OnTriggerEnter on its first step, OnTriggerStay on each later step and OnTriggerExit when it
// ends, to every behaviour of both objects (and of the object holding the body, when the
// collider sits on a child), enabled or not. Disabling a collider or deactivating its object
// ends its pairs with an exit at the next step; a destroyed collider leaves without one. Two
// solid colliders, one of them on a dynamic body, send OnCollisionEnter when they first touch.
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/WorldSystem.h"
#include "platform/physics/RaycastHit.h"

class btCollisionWorld;

namespace rescate {

class CharacterJoint;
class Collider;
class Rigidbody;

class PhysicsWorld : public WorldSystem {
public:
    const char* profileName() const override { return "Physics"; }
    // The world's physics, made on first use.
    static PhysicsWorld& Of(World& world);
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    // The layer collision matrix, read from layers.json ("ignoreCollisions": pairs of names).
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    // The layers that `layer` collides with.
    unsigned CollisionMask(int layer) const;

    // --- queries (out-lists are cleared and filled; reuse them to avoid allocation) -------
    // Directions need not be unit length; a ray starting inside a collider does not hit it.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = INFINITY,
                 unsigned layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = INFINITY,
                 unsigned layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray, nearest first.
    int RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = INFINITY, unsigned layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);
    // A sphere of `radius` swept from `origin`; colliders it starts inside are not reported.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = INFINITY, unsigned layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider touching the sphere or box (an object with two such colliders appears
    // twice), in no particular order.
    int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                      unsigned layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, std::vector<Collider*>& out,
                   unsigned layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    bool CheckSphere(const Vec3& center, float radius, unsigned layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Collide);

    // Pushes the poses of static colliders and kinematic bodies into Bullet now (done before
    // each step and before the first query of a frame).
    void SyncTransforms();
    // What the first query of a frame would do; after it, ray casts may come from several
    // threads at once as long as nothing moves or is added meanwhile.
    void PrepareQueries();

    // --- engine hooks ---------------------------------------------------------------------
    void OnFixedStep(float dt) override;
    void OnLateFrame(float dt) override;
    void ColliderEnabled(Collider& c);
    void ColliderDisabled(Collider& c);
    void ColliderChanged(Collider& c);
    void BodyEnabled(Rigidbody& b);
    void BodyDisabled(Rigidbody& b);
    void BodyChanged(Rigidbody& b);
    void JointEnabled(CharacterJoint& j);
    void JointDisabled(CharacterJoint& j);

    // For the benchmarks, which compare with Bullet's own query on the same world.
    btCollisionWorld& bulletWorld();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rescate
