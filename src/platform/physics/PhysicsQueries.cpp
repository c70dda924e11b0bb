// Ray casts, sphere casts and overlaps of PhysicsWorld, through Bullet's broad phase, with
// callbacks that filter by layer mask and trigger flag and map Bullet's hits to colliders.
#include <algorithm>

#include "platform/core/LibraryClock.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

using namespace physics_detail;

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
// Null has two meanings here: no collider was hit, or the collider is static.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
GameObject* Collision::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {

// "Unlimited" rays stop here: far beyond any level, near enough for float precision.
constexpr float kLongestRay = 10000.0f;

// Coarse filter on the whole object; passing it is not yet a hit. A compound with colliders on
// layers 3 and 5 has group 40, so a mask of 8 lets it through, and Accepts later refuses the child
// on layer 5.
bool BroadphaseMayHit(const btBroadphaseProxy* p, unsigned mask) {
    // A compound's group holds the layers of all its colliders; each is checked on its own later.
    return (static_cast<unsigned>(p->m_collisionFilterGroup) & mask) != 0;
}

// Bullet passes no shape info for a plain convex shape, hence -1. For a compound the number is the
// child, for a mesh the triangle, so it means something only together with its object.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Keeps the nearest accepted hit. Each accepted hit shortens the ray through m_closestHitFraction,
// while a refused one returns the fraction unchanged, so that what lies behind it can still be
// found. On a ray of 20, an ignored trigger at 0.2 leaves a wall at 0.5 to win, at distance 10.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& m;
    unsigned mask;
    QueryTriggers triggers;
    int proxy = -1;
    btVector3 normal;
    ClosestRay(const PhysicsWorld::Impl& impl, unsigned mk, QueryTriggers t) : m(impl), mask(mk), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return BroadphaseMayHit(p, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int px = m.ProxyOf(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        if (px < 0 || !m.Accepts(px, mask, triggers)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        proxy = px;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Collects each accepted hit, and never lowers m_closestHitFraction, so no hit hides those behind
// it. Hits are not merged: a collider that Bullet reports several times, such as a mesh crossed at
// several triangles, is listed as often.
struct AllRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& m;
    unsigned mask;
    QueryTriggers triggers;
    // The ends and the length must be set before the cast, because each hit's point and distance
    // are worked out from them as it arrives.
    btVector3 from, to;
    std::vector<RaycastHit>& out;
    float length;
    AllRay(const PhysicsWorld::Impl& impl, unsigned mk, QueryTriggers t, std::vector<RaycastHit>& o)
        : m(impl), mask(mk), triggers(t), out(o), length(0) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return BroadphaseMayHit(p, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int px = m.ProxyOf(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        if (px < 0 || !m.Accepts(px, mask, triggers)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = m.proxies[static_cast<size_t>(px)].collider;
        h.point = Gl(from.lerp(to, r.m_hitFraction));
        h.normal = Gl(n.normalized());
        h.distance = r.m_hitFraction * length;
        out.push_back(h);
        return m_closestHitFraction;  // keep looking at everything along the ray
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& m;
    unsigned mask;
    QueryTriggers triggers;
    int proxy = -1;
    btVector3 point, normal;
    ClosestSweep(const PhysicsWorld::Impl& impl, unsigned mk, QueryTriggers t) : m(impl), mask(mk), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return BroadphaseMayHit(p, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int px = m.ProxyOf(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
        if (px < 0 || !m.Accepts(px, mask, triggers)) return m_closestHitFraction;
        // A collider the sphere starts in does not count, as for rays that start inside.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        proxy = px;
        // A world-space point in spite of the field's name, so SphereCast hands it out
        // unconverted.
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Gathers the colliders that touch the query object, each once. Bullet may report several points
// for one collider, so the first accepted point writes the query's stamp into the collider's slot
// and later points are skipped. The caller must raise the stamp before each query; the marks then
// need no clearing.
struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    PhysicsWorld::Impl& m;
    unsigned mask;
    QueryTriggers triggers;
    const btCollisionObject* query;
    std::vector<Collider*>* out;  // null: stop at the first
    bool any = false;
    OverlapCollect(PhysicsWorld::Impl& impl, unsigned mk, QueryTriggers t, const btCollisionObject* q,
                   std::vector<Collider*>* o)
        : m(impl), mask(mk), triggers(t), query(q), out(o) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        // Without a list one hit answers the question, so the remaining objects are turned away
        // here.
        return (out || !any) && BroadphaseMayHit(p, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points where the shapes are still slightly apart; a gap of 0.01 is
        // dropped, one of 0.00005 counts as touching.
        if (cp.getDistance() > 1e-4f) return 0;
        // The query object can be on either side of the pair.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
        int px = m.ProxyOf(other->getCollisionObject(), other->m_index);
        if (px < 0 || !m.Accepts(px, mask, triggers)) return 0;
        if (m.proxyStamp[static_cast<size_t>(px)] == m.stamp) return 0;
        m.proxyStamp[static_cast<size_t>(px)] = m.stamp;
        any = true;
        if (out) out->push_back(m.proxies[static_cast<size_t>(px)].collider);
        return 0;
    }
};

}  // namespace

// The final say on a hit, made for the single collider and not its whole compound. It reads the
// layer from the object at the time of the query: layer 8 with mask 256 shifts down to 1 and
// passes. The & 31 keeps the shift within the mask's 32 bits.
bool PhysicsWorld::Impl::Accepts(int proxy, unsigned mask, QueryTriggers triggers) const {
    const Collider* c = proxies[static_cast<size_t>(proxy)].collider;
    if (!c) return false;
    if (triggers == QueryTriggers::Ignore && c->isTrigger()) return false;
    return (mask >> (static_cast<unsigned>(c->gameObject().layer()) & 31u)) & 1u;
}

// Finds the nearest collider along the ray. The direction may have any length, as maxDistance is
// measured in world units; hit is written only when the result is true.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           unsigned layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too. An infinite maxDistance passes
    // and is cut to kLongestRay below.
    if (!(len > 1e-12f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return false;
    m.SyncIfNeeded();
    float dist = std::min(maxDistance, kLongestRay);
    // Dividing by len makes the ray exactly dist long: direction (0, 0, 4) with distance 20 is
    // multiplied by 5 and ends 20 along z.
    btVector3 from = Bt(origin), to = Bt(origin + direction * (dist / len));
    ClosestRay cb(m, layerMask, triggers);
    const unsigned swarm = m.broadphase.swarmLayers();
    LibraryClock::Scope lib(LibraryClock::Bullet);
    // The separate path is taken only when swarm layers exist and the mask asks for none of them.
    // With swarm layers 0x200, mask 0x101 goes this way, while 0x300 needs the full test.
    if (swarm && !(layerMask & swarm))
        m.broadphase.RayTestApart(from, to, cb);
    else
        m.dynamics->rayTest(from, to, cb);
    if (cb.proxy < 0) return false;
    hit.collider = m.proxies[static_cast<size_t>(cb.proxy)].collider;
    hit.point = Gl(from.lerp(to, cb.m_closestHitFraction));
    hit.normal = Gl(cb.normal.normalized());
    hit.distance = cb.m_closestHitFraction * dist;
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                           QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

// Unlike Raycast, this takes the full ray test whatever the mask. The list is cleared before the
// checks, so a refused ray leaves it empty and not holding old hits.
int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, unsigned layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    hits.clear();
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || !Finite(origin) || !Finite(direction)) return 0;
    m.SyncIfNeeded();
    float dist = std::min(maxDistance, kLongestRay);
    AllRay cb(m, layerMask, triggers, hits);
    cb.from = Bt(origin);
    cb.to = Bt(origin + direction * (dist / len));
    cb.length = dist;
    {
        LibraryClock::Scope lib(LibraryClock::Bullet);
        m.dynamics->rayTest(cb.from, cb.to, cb);
    }
    // Bullet reports hits in no useful order. Hits at equal distance may come out either way
    // round.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

// The distance is how far the sphere's centre travels, not how far away the hit point is: with
// radius 0.5 and a wall 10 straight ahead, it is about 9.5 while the point lies at about 10.
bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, unsigned layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || !(radius > 0) || !Finite(origin) || !Finite(direction))
        return false;
    m.SyncIfNeeded();
    float dist = std::min(maxDistance, kLongestRay);
    Vec3 dir = direction / len;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), Bt(origin));
    btTransform to(btQuaternion::getIdentity(), Bt(origin + dir * dist));
    ClosestSweep cb(m, layerMask, triggers);
    {
        LibraryClock::Scope lib(LibraryClock::Bullet);
        m.dynamics->convexSweepTest(&sphere, from, to, cb, 0);
    }
    if (cb.proxy < 0) return false;
    hit.collider = m.proxies[static_cast<size_t>(cb.proxy)].collider;
    hit.point = Gl(cb.point);
    hit.normal = Gl(cb.normal.normalized());
    hit.distance = cb.m_closestHitFraction * dist;
    return true;
}

// The colliders come out in the order Bullet meets them, not by distance. The overlap queries
// share one query object and one stamp, so one must finish before the next begins.
int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, unsigned layerMask,
                                QueryTriggers triggers) {
    Impl& m = *impl_;
    out.clear();
    if (!(radius > 0) || !std::isfinite(radius) || !Finite(center)) return 0;
    m.SyncIfNeeded();
    m.querySphere.setUnscaledRadius(radius);
    m.queryObject.setCollisionShape(&m.querySphere);
    m.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    ++m.stamp;
    OverlapCollect cb(m, layerMask, triggers, &m.queryObject, &out);
    {
        LibraryClock::Scope lib(LibraryClock::Bullet);
        m.dynamics->contactTest(&m.queryObject, cb);
    }
    return static_cast<int>(out.size());
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, unsigned layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    if (!(radius > 0) || !std::isfinite(radius) || !Finite(center)) return false;
    m.SyncIfNeeded();
    m.querySphere.setUnscaledRadius(radius);
    m.queryObject.setCollisionShape(&m.querySphere);
    m.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    // Needed even without a list: a collider still marked by the previous query would be skipped,
    // and the answer would wrongly be false.
    ++m.stamp;
    OverlapCollect cb(m, layerMask, triggers, &m.queryObject, nullptr);
    {
        LibraryClock::Scope lib(LibraryClock::Bullet);
        m.dynamics->contactTest(&m.queryObject, cb);
    }
    return cb.any;
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::vector<Collider*>& out, unsigned layerMask, QueryTriggers triggers) {
    Impl& m = *impl_;
    out.clear();
    // Negative half extents count as positive, but a box with a zero side is refused and finds
    // nothing.
    Vec3 h = glm::abs(halfExtents);
    if (!(h.x > 0 && h.y > 0 && h.z > 0) || !Finite(h) || !Finite(center)) return 0;
    m.SyncIfNeeded();
    // The shared box is sized through its scaling, so h gives the true half extents only as long
    // as the unscaled box has half extents of 1.
    m.queryBox.setLocalScaling(Bt(h));
    m.queryObject.setCollisionShape(&m.queryBox);
    m.queryObject.setWorldTransform(btTransform(Bt(rotation), Bt(center)));
    ++m.stamp;
    OverlapCollect cb(m, layerMask, triggers, &m.queryObject, &out);
    {
        LibraryClock::Scope lib(LibraryClock::Bullet);
        m.dynamics->contactTest(&m.queryObject, cb);
    }
    return static_cast<int>(out.size());
}

}  // namespace rescate
