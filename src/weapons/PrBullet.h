#pragma once
// Every projectile: bullets, rockets and thrown grenades. Moves itself a fixed distance per
// frame (or is moved by the physics engine), finds what lies ahead with a ray, delivers the
// damage messages, blasts an area, leaves impact effects, decals and detached pieces behind,
// and returns to its weapon's pool (or is destroyed).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "cameras/PrTopDownCamera.h"
#include "platform/core/Math.h"
#include "platform/core/Names.h"

namespace rescate {


class PrBullet : public Behaviour {
    RESCATE_CLASS(PrBullet, Behaviour)
public:
    bool isGrenade = false;        // explodes when its fuse runs out; no lifetime limit
    float explodeTimer = 5;        // seconds of fuse left
    bool friendlyFire = true;      // a grenade blast also hurts its own team's characters
    bool UsePhysicsToTranslate = false;
    bool UsePhysicsCollisions = false;
    int team = 0;
    int Damage = 0;
    float HitForce = 100;
    float BulletSpeed = 1;         // metres per frame when moving itself
    float BulletAccel = 0;         // change of BulletSpeed per second
    float temperatureMod = 0;
    Vec3 fwd{0};                   // world direction of travel
    bool RadialDamage = false;
    float DamageRadius = 3;        // metres
    float RadialForce = 600;
    float cameraShakeFactor = 3;
    float cameraShakeDuration = 0.5f;  // seconds
    bool generatesBloodDamage = true;
    Ref<GameObject> DefaultImpactFX;
    bool UseDefaultImpactFX = true;
    Ref<GameObject> DefaultImpactDecal;
    std::vector<Ref<GameObject>> DetachOnDie;  // child pieces left behind at the end of a life
    bool usePooling = true;
    float timeToLive = 3;          // seconds
    std::vector<Vec3> DetachablePositions;
    std::vector<Quat> DetachableRotations;
    std::vector<Vec3> DetachableScales;
    Vec3 OriginalScale{1};
    bool alreadyDestroyed = false;
    Ref<PrTopDownCamera> playerCamera;
    Ref<GameObject> shooter;       // the player who fired it, told of its hits; none for others

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    // A grenade back from the pool has yet to go off.
    void OnPoolReset() override { exploded_ = false; }

    void InitializePooling();
    void ResetPooling();
    // Delivers a hit and ends this life. HitTransform is not used.
    void DestroyBullet(const Vec3& HitNormal, const Vec3& HitPos, GameObject* HitTransform, GameObject* Target,
                       Name HitTag);
    // Explodes a grenade and destroys it. HitTransform is not used.
    void DestroyGrenade(const Vec3& HitNormal, const Vec3& HitPos, GameObject* HitTransform);

private:
    void Blast(bool grenade);
    void EndLife();
    void SpawnFacing(GameObject& templ, const Vec3& pos, const Vec3& normal, GameObject* parent, bool offset);
    void DetachPieces(bool toRoot);

    unsigned rayMask_ = ~0u;
    bool exploded_ = false;
    // Blast queries, reused so that a life in the pool allocates nothing.
    std::vector<GameObject*> overlap_;
    std::vector<Ref<GameObject>> found_;
};

}  // namespace rescate
