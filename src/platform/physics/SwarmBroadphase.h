#pragma once
// Bullet's tree broad phase, plus a second tree of everything that is not on a swarm layer
// (layers of many small movers: projectiles). A ray that skips the swarm layers (a projectile
// looking ahead) searches that tree alone instead of wading through thousands of swarm
// leaves; contacts and every other query still use Bullet's own trees.
#include <btBulletCollisionCommon.h>

namespace rescate::physics_detail {

class SwarmBroadphase : public btDbvtBroadphase {
public:
    SwarmBroadphase();
    ~SwarmBroadphase() override;

    // Layer bits of the swarm layers; set before the first proxy is made.
    void SetSwarmLayers(unsigned mask) { swarm_ = mask; }
    unsigned swarmLayers() const { return swarm_; }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    // Bullet's own walk shares one stack among all callers; this one keeps a stack per thread,
    // so sight rays can be cast from several workers at once.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

    // Every collision object off the swarm layers whose box the ray from..to crosses; the
    // callback tests each as btCollisionWorld::rayTest would.
    void RayTestApart(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback);

private:
    static btDbvtNode* LeafOf(btBroadphaseProxy* proxy);
    static void SetLeaf(btBroadphaseProxy* proxy, btDbvtNode* leaf);

    unsigned swarm_ = 0;
    btDbvt apart_;
};

}  // namespace rescate::physics_detail
