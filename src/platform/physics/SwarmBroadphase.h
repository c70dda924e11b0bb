#pragma once
// Bullet's tree broad phase, with what lies wholly on swarm layers (layers of many small movers:
// projectiles) in a tree of its own, out of Bullet's two, filed as Bullet files its movers: the
// swarm is not paired against itself unless its layers collide with each other, nor moved
// between Bullet's trees as it stops and starts. Pairs, rays and box tests see all three trees;
// a ray that skips the swarm layers (a projectile looking ahead) searches Bullet's two alone
// instead of wading through thousands of swarm leaves.
#include <btBulletCollisionCommon.h>

namespace rescate::physics_detail {

class SwarmBroadphase : public btDbvtBroadphase {
public:
    SwarmBroadphase();
    ~SwarmBroadphase() override;

    // Layer bits of the swarm layers; set before the first proxy is made.
    void SetSwarmLayers(unsigned mask) { swarm_ = mask; }
    unsigned swarmLayers() const { return swarm_; }
    // Whether some swarm layer collides with a swarm layer (then the swarm meets itself).
    void SetSwarmMeetsItself(bool meets) { swarmMeetsItself_ = meets; }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void setAabbForceUpdate(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                            btDispatcher* dispatcher);
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    int swarmLeaves() const { return swarmTree_.m_leaves; }

    // Every collision object off the swarm layers whose box the ray from..to crosses; the
    // callback tests each as btCollisionWorld::rayTest would.
    void RayTestApart(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback);

private:
    static constexpr int kSwarmStage = STAGECOUNT + 1;  // a proxy's stage when in the swarm tree
    void MoveSwarmProxy(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);

    unsigned swarm_ = 0;
    bool swarmMeetsItself_ = false;
    btDbvt swarmTree_;
};

}  // namespace rescate::physics_detail
