#include "platform/physics/SwarmBroadphase.h"

namespace rescate::physics_detail {

namespace {

// Pairs between a swarm leaf and a leaf of another tree (or of the swarm itself).
struct SwarmPairs : btDbvt::ICollide {
    btDbvtBroadphase& bp;
    explicit SwarmPairs(btDbvtBroadphase& b) : bp(b) {}
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        if (na == nb) return;
        auto* pa = static_cast<btDbvtProxy*>(na->data);
        auto* pb = static_cast<btDbvtProxy*>(nb->data);
        if (pa > pb) btSwap(pa, pb);  // the order Bullet's own pass uses
        bp.m_paircache->addOverlappingPair(pa, pb);
        ++bp.m_newpairs;
    }
};

struct RayLeaves : btDbvt::ICollide {
    btBroadphaseRayCallback& cb;
    explicit RayLeaves(btBroadphaseRayCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

struct BoxLeaves : btDbvt::ICollide {
    btBroadphaseAabbCallback& cb;
    explicit BoxLeaves(btBroadphaseAabbCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

struct ApartRay : btDbvt::ICollide {
    btTransform from, to;
    btCollisionWorld::RayResultCallback& cb;
    explicit ApartRay(btCollisionWorld::RayResultCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override {
        if (cb.m_closestHitFraction == btScalar(0)) return;
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(proxy)) return;
        btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(), object->getWorldTransform(), cb);
    }
};

// A tree walk's stack, one per thread; it keeps its size, so walks after the first do not allocate.
btAlignedObjectArray<const btDbvtNode*>& WalkStack() {
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    return stack;
}

}  // namespace

SwarmBroadphase::SwarmBroadphase() = default;
SwarmBroadphase::~SwarmBroadphase() = default;

btBroadphaseProxy* SwarmBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    const unsigned bits = static_cast<unsigned>(group);
    if (swarm_ && bits && (bits & ~swarm_) == 0) {
        // Made as Bullet makes its own, filed in the swarm tree (pairs are found in the next
        // pass, as Bullet's deferred pairs are).
        auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
        proxy->stage = kSwarmStage;
        proxy->m_uniqueId = ++m_gid;
        proxy->leaf = swarmTree_.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
        return proxy;
    }
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
}

void SwarmBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* dbvt = static_cast<btDbvtProxy*>(proxy);
    if (dbvt->stage == kSwarmStage) {
        swarmTree_.remove(dbvt->leaf);
        m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
        btAlignedFree(dbvt);
        m_needcleanup = true;
        return;
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SwarmBroadphase::MoveSwarmProxy(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    // As Bullet files its own movers: a box that still overlaps its leaf is re-filed with a
    // margin, a jump exactly, both from the top, so rays find the swarm as they would there.
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (Intersect(proxy->leaf->volume, volume)) {
        if (swarmTree_.update(proxy->leaf, volume, btVector3(0, 0, 0), gDbvtMargin)) m_needcleanup = true;
    } else {
        swarmTree_.update(proxy->leaf, volume);
        m_needcleanup = true;
    }
}

void SwarmBroadphase::setAabbForceUpdate(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                         btDispatcher* dispatcher) {
    auto* dbvt = static_cast<btDbvtProxy*>(proxy);
    if (dbvt->stage == kSwarmStage) {
        MoveSwarmProxy(dbvt, aabbMin, aabbMax);
        return;
    }
    btDbvtBroadphase::setAabbForceUpdate(proxy, aabbMin, aabbMax, dispatcher);
}

void SwarmBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* dbvt = static_cast<btDbvtProxy*>(proxy);
    if (dbvt->stage == kSwarmStage) {
        MoveSwarmProxy(dbvt, aabbMin, aabbMax);
        return;
    }
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void SwarmBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Before Bullet's pass, so its clean-up and pair count take the swarm's pairs in.
    if (swarmTree_.m_root) {
        SwarmPairs pairs(*this);
        swarmTree_.collideTTpersistentStack(swarmTree_.m_root, m_sets[0].m_root, pairs);
        swarmTree_.collideTTpersistentStack(swarmTree_.m_root, m_sets[1].m_root, pairs);
        if (swarmMeetsItself_) swarmTree_.collideTTpersistentStack(swarmTree_.m_root, swarmTree_.m_root, pairs);
        // As much tidying as Bullet gives its own tree of movers.
        swarmTree_.optimizeIncremental(1 + swarmTree_.m_leaves * m_dupdates / 100);
    }
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

// Bullet's own walk shares one stack among all callers; this one keeps a stack per thread, so
// sight rays can be cast from several workers at once.
void SwarmBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    RayLeaves leaves(rayCallback);
    auto& stack = WalkStack();
    for (btDbvt& set : m_sets)
        set.rayTestInternal(set.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, stack, leaves);
    if (!swarmTree_.m_root) return;
    swarmTree_.rayTestInternal(swarmTree_.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                               rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, stack, leaves);
}

void SwarmBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    if (!swarmTree_.m_root) return;
    BoxLeaves leaves(callback);
    swarmTree_.collideTV(swarmTree_.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), leaves);
}

void SwarmBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    if (!swarmTree_.m_root) return;
    const btDbvtVolume& v = swarmTree_.m_root->volume;
    if (m_sets[0].m_root || m_sets[1].m_root) {
        aabbMin.setMin(v.Mins());
        aabbMax.setMax(v.Maxs());
    } else {
        aabbMin = v.Mins();
        aabbMax = v.Maxs();
    }
}

void SwarmBroadphase::RayTestApart(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback) {
    ApartRay ray(callback);
    ray.from.setIdentity();
    ray.from.setOrigin(from);
    ray.to.setIdentity();
    ray.to.setOrigin(to);
    // The same set-up as Bullet's own ray walk.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse(dir[0] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[0],
                      dir[1] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[1],
                      dir[2] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[2]);
    unsigned signs[3] = {inverse[0] < 0 ? 1u : 0u, inverse[1] < 0 ? 1u : 0u, inverse[2] < 0 ? 1u : 0u};
    const btScalar lambdaMax = dir.dot(to - from);
    // Off the swarm layers is what Bullet's own two trees hold.
    for (btDbvt& set : m_sets)
        if (set.m_root)
            set.rayTestInternal(set.m_root, from, to, inverse, signs, lambdaMax, btVector3(0, 0, 0), btVector3(0, 0, 0),
                                WalkStack(), ray);
}

}  // namespace rescate::physics_detail
