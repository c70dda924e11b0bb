/*
 * When its object starts, a creator casts one ray, places a decal at the hit point and hands it to
 * a ring shared by the whole scene. The ring is a world system made on first use, so creators with
 * different caps work on the same list. Each new decal first pushes out the oldest ones until
 * there is room.
 */
#include "weapons/PrDecalCreator.h"

#include <algorithm>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/WeaponPhysics.h"

namespace rescate {

RESCATE_REFLECT(PrDecalCreator) {
    r.field("DecalMesh", &PrDecalCreator::DecalMesh)
        .field("Direction", &PrDecalCreator::Direction)
        .field("Offset", &PrDecalCreator::Offset)
        .field("RandomRotation", &PrDecalCreator::RandomRotation)
        .field("RandomScale", &PrDecalCreator::RandomScale)
        .field("maxDecals", &PrDecalCreator::maxDecals);
}

namespace {
// The scene's decals, oldest first in a ring; emptied with the scene.
class DecalRing : public WorldSystem {
public:
    const char* profileName() const override { return "Decals"; }
    static DecalRing& Of(World& world) {
        if (DecalRing* r = world.system<DecalRing>()) return *r;
        return world.AddSystem<DecalRing>();
    }

    void Add(World& world, GameObject& decal, int cap) {
        // A cap of zero or less counts as 1, so the new decal still gets a place. The ring belongs
        // to the scene, so the caller's cap rules over all decals: with 64 alive, an Add with cap
        // 10 destroys the oldest 55, leaving 9 plus the new one.
        const size_t limit = static_cast<size_t>(std::max(cap, 1));
        if (alive_.capacity() < limit) alive_.reserve(limit);  // once, not as the fight goes on
        Compact();
        while (alive_.size() >= limit) {
            if (GameObject* oldest = alive_.front().get()) world.Destroy(oldest);
            alive_.erase(alive_.begin());
        }
        alive_.emplace_back(&decal);
    }
    int Count() {
        Compact();
        return static_cast<int>(alive_.size());
    }
    void OnSceneUnloading() override { alive_.clear(); }

private:
    // Decals that went by other means (their timer, their surface destroyed) free their place.
    void Compact() {
        alive_.erase(std::remove_if(alive_.begin(), alive_.end(), [](const Ref<GameObject>& r) { return !r; }),
                     alive_.end());
    }
    std::vector<Ref<GameObject>> alive_;
};
}  // namespace

void PrDecalCreator::Start() {
    if (!DecalMesh) return;
    World& w = world();
    const float angle = w.random().Range(-RandomRotation, RandomRotation);
    WeaponRayHit hit;
    // Without a surface in the ray's way no decal is made, and the ring is left alone.
    if (!WeaponPhysics::Raycast(w, transform().position(), Direction, INFINITY, WeaponPhysics::ProjectileRayMask(w), hit))
        return;
    const Quat rot = math::Euler(math::EulerAngles(transform().rotation()) + Vec3(0, angle, 0));
    GameObject* decal = w.Instantiate(*DecalMesh, hit.point + Offset, rot);
    Transform& d = decal->transform();
    // One random number serves all three axes, so the decal keeps its proportions: scale 1 with
    // RandomScale 1 ends between 1 and 2.
    d.SetLocalScale(d.localScale() + Vec3(1) * w.random().Range(0.0f, RandomScale));
    d.SetParent(&hit.object->transform(), true);
    DecalRing::Of(w).Add(w, *decal, maxDecals);
}

int PrDecalCreator::AliveDecals(World& world) { return DecalRing::Of(world).Count(); }

}  // namespace rescate
