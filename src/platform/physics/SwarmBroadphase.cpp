#include "platform/physics/SwarmBroadphase.h"

namespace rescate::physics_detail {

namespace {

constexpr btScalar kApartMargin = 0.05f;  // slack so bodies that barely move keep their leaf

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

struct LeafRay : btDbvt::ICollide {
    btBroadphaseRayCallback& cb;
    explicit LeafRay(btBroadphaseRayCallback& c) : cb(c) {}
    void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

// The walk's stack, one per thread; it keeps its size, so walks after the first do not allocate.
btAlignedObjectArray<const btDbvtNode*>& WalkStack() {
    thread_local btAlignedObjectArray<const btDbvtNode*> stack;
    return stack;
}

}  // namespace

SwarmBroadphase::SwarmBroadphase() = default;
SwarmBroadphase::~SwarmBroadphase() = default;

// A proxy's leaf in the second tree is kept in its collision object's user pointer, which
// nothing else of ours uses.
btDbvtNode* SwarmBroadphase::LeafOf(btBroadphaseProxy* proxy) {
    return static_cast<btDbvtNode*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}
void SwarmBroadphase::SetLeaf(btBroadphaseProxy* proxy, btDbvtNode* leaf) {
    static_cast<btCollisionObject*>(proxy->m_clientObject)->setUserPointer(leaf);
}

btBroadphaseProxy* SwarmBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    // Without swarm layers no ray searches the second tree, so nothing is kept there; with them
    // only what lies wholly on swarm layers stays out (a body's group holds all its colliders).
    const unsigned g = static_cast<unsigned>(group);
    const bool apart = swarm_ && (g & ~swarm_) != 0;
    SetLeaf(proxy, apart ? apart_.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy) : nullptr);
    return proxy;
}

void SwarmBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (btDbvtNode* leaf = LeafOf(proxy)) {
        apart_.remove(leaf);
        SetLeaf(proxy, nullptr);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void SwarmBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    if (btDbvtNode* leaf = LeafOf(proxy)) {
        btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
        apart_.update(leaf, volume, btVector3(0, 0, 0), kApartMargin);
    }
}

void SwarmBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    apart_.optimizeIncremental(1);
}

void SwarmBroadphase::RayTestApart(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback) {
    if (!apart_.m_root) return;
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
    apart_.rayTestInternal(apart_.m_root, from, to, inverse, signs, lambdaMax, btVector3(0, 0, 0), btVector3(0, 0, 0),
                           WalkStack(), ray);
}

void SwarmBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    LeafRay leaf(rayCallback);
    auto& stack = WalkStack();
    for (btDbvt& set : m_sets)
        set.rayTestInternal(set.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, stack, leaf);
}

}  // namespace rescate::physics_detail
