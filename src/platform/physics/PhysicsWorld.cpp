#include "platform/core/LibraryClock.h"
#include "platform/physics/PhysicsWorld.h"

#include <LinearMath/btQuickprof.h>

#include <nlohmann/json.hpp>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/World.h"

namespace rescate {

using namespace physics_detail;

namespace {
constexpr float kPoseEpsilon = 1e-5f;

bool SamePose(const Vec3& p, const Quat& q, const Vec3& p2, const Quat& q2) {
    return math::SqrMagnitude(p - p2) < kPoseEpsilon * kPoseEpsilon && std::fabs(glm::dot(q, q2)) > 1 - 1e-6f;
}
// The bouncier side decides how two surfaces bounce (Bullet would multiply them, so a
// bouncy ball would never bounce on a plain floor).
btScalar BouncierSide(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// A dynamic body that a step would leave exactly where it is.
bool RestsWhereCarried(const btRigidBody& body) {
    return body.getGravity().isZero() && body.getLinearVelocity().isZero() && body.getAngularVelocity().isZero() &&
           body.getTotalForce().isZero() && body.getTotalTorque().isZero();
}

bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < kPoseEpsilon * kPoseEpsilon &&
           std::fabs(a.getRotation().dot(b.getRotation())) > 1 - 1e-6f;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* p = world.system<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>(world);
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    // Bullet's own profiler is never read: its zones would only cost time on every step and ray.
    btSetCustomEnterProfileZoneFunc([](const char*) {});
    btSetCustomLeaveProfileZoneFunc([] {});
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    dynamics->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders move rarely; their boxes are refreshed when they do.
    dynamics->setForceUpdateAllAabbs(false);
    // Pairs are found once per step, tree against tree, instead of one tree walk per moved
    // body: many bodies moving at once (projectiles in flight) cost far less.
    broadphase.m_deferedcollide = true;
    gCalculateCombinedRestitutionCallback = &BouncierSide;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
    for (unsigned& m : layerMasks) m = kAllLayers;
    queryObject.setCollisionShape(&querySphere);
    proxies.reserve(256);
    bodies.reserve(64);
    // Contact lists start with room for a busy level, so steady play never grows them.
    contacts.reserve(kContactRoom);
    nextContacts.reserve(kContactRoom);
    events.reserve(kContactRoom);
    pendingExits.reserve(kContactRoom);
    receivers.reserve(16);
    moved.reserve(256);
    movedProxies.reserve(256);
    movedBodies.reserve(64);
    carried.reserve(64);
    LoadLayers();
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world must let go of everything before the objects go.
    for (Joint& j : joints)
        if (j.inWorld) dynamics->removeConstraint(j.constraint.get());
    for (Body& b : bodies)
        if (b.inWorld) dynamics->removeRigidBody(b.body.get());
    for (Proxy& p : proxies)
        if (p.object) dynamics->removeCollisionObject(p.object.get());
    for (Proxy& p : proxies)
        if (p.collider) p.collider->proxy_ = -1;
    for (Body& b : bodies)
        if (b.rb) b.rb->slot_ = -1;
    for (Joint& j : joints)
        if (j.joint) j.joint->registered_ = false;
}

void PhysicsWorld::Impl::LoadLayers() {
    AssetDatabase& db = world.assets();
    if (!db.Exists("layers.json")) return;
    nlohmann::json doc;
    try {
        doc = db.ReadJson("layers.json");
    } catch (const std::exception& e) {
        Log::Error(e.what());
        return;
    }
    if (doc.contains("swarmLayers")) {
        // Layers of many small movers (projectiles): rays that skip them search without them.
        const auto& names = doc["swarmLayers"];
        unsigned swarm = 0;
        if (!names.is_array()) Log::Error("layers.json: 'swarmLayers' must be an array of layer names");
        for (size_t i = 0; names.is_array() && i < names.size(); ++i) {
            int l = names[i].is_string() ? db.LayerFromName(names[i].get<std::string>()) : -1;
            if (l < 0)
                Log::Error("layers.json: swarmLayers[" + std::to_string(i) + "]: no layer named " + names[i].dump());
            else
                swarm |= 1u << l;
        }
        broadphase.SetSwarmLayers(swarm);
    }
    ReadIgnoredPairs(doc);
    NoteSwarmPairs();
}

void PhysicsWorld::Impl::NoteSwarmPairs() {
    const unsigned swarm = broadphase.swarmLayers();
    bool meets = false;
    for (int l = 0; l < 32; ++l)
        if ((swarm >> l & 1u) && (layerMasks[l] & swarm)) meets = true;
    broadphase.SetSwarmMeetsItself(meets);
}

void PhysicsWorld::Impl::ReadIgnoredPairs(const nlohmann::json& doc) {
    AssetDatabase& db = world.assets();
    if (!doc.contains("ignoreCollisions")) return;
    const auto& pairs = doc["ignoreCollisions"];
    if (!pairs.is_array()) {
        Log::Error("layers.json: 'ignoreCollisions' must be an array of [layer, layer] pairs");
        return;
    }
    auto layerOf = [&](const nlohmann::json& v) {
        if (v.is_number_integer()) {
            int i = v.get<int>();
            return i >= 0 && i < 32 ? i : -1;
        }
        return v.is_string() ? db.LayerFromName(v.get<std::string>()) : -1;
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& p = pairs[i];
        int a = p.is_array() && p.size() == 2 ? layerOf(p[0]) : -1;
        int b = p.is_array() && p.size() == 2 ? layerOf(p[1]) : -1;
        if (a < 0 || b < 0) {
            Log::Error("layers.json: ignoreCollisions[" + std::to_string(i) +
                       "]: expected two layer names or numbers 0..31, got " + p.dump());
            continue;
        }
        layerMasks[a] &= ~(1u << b);
        layerMasks[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // Query objects (not ours) always pair.
    int k0 = o0->getUserIndex2(), k1 = o1->getUserIndex2();
    if (k0 == -1 || k1 == -1) return true;
    bool moving0 = (k0 & kMovingBit) || (k0 & 0xF) == kBodyObject;
    bool moving1 = (k1 & kMovingBit) || (k1 & 0xF) == kBodyObject;
    if (!moving0 && !moving1) return false;  // two static colliders never meet
    // Without a dynamic body or a trigger on either side nothing would push or be told:
    // kinematic enemies crowding each other and the walls are not tested at all.
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject() && o0->hasContactResponse() &&
        o1->hasContactResponse())
        return false;
    // Colliders of one body never meet each other.
    auto bodyOf = [&](const btCollisionObject* o, int k) {
        if ((k & 0xF) == kBodyObject) return o->getUserIndex();
        return proxies[static_cast<size_t>(o->getUserIndex())].body;
    };
    int b0 = bodyOf(o0, k0), b1 = bodyOf(o1, k1);
    return b0 < 0 || b0 != b1;
}

Vec3 PhysicsWorld::gravity() const { return Gl(impl_->dynamics->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->dynamics->setGravity(Bt(g));
    for (Body& b : impl_->bodies)
        if (b.rb && b.dynamic && b.rb->useGravity()) {
            b.body->setGravity(Bt(g));
            b.body->activate(true);
        }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(impl_->layerMasks[a] & (1u << b));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    Impl& m = *impl_;
    if (ignore) {
        m.layerMasks[a] &= ~(1u << b);
        m.layerMasks[b] &= ~(1u << a);
    } else {
        m.layerMasks[a] |= 1u << b;
        m.layerMasks[b] |= 1u << a;
    }
    m.NoteSwarmPairs();
    // New masks reach Bullet by re-adding what lies on those layers.
    for (size_t i = 0; i < m.proxies.size(); ++i) {
        Proxy& p = m.proxies[i];
        if (!p.collider || (p.layer != a && p.layer != b)) continue;
        if (p.object) {
            m.dynamics->removeCollisionObject(p.object.get());
            m.dynamics->addCollisionObject(p.object.get(), int(1u << p.layer), int(m.layerMasks[p.layer]));
        } else if (p.body >= 0) {
            m.ApplyBodySettings(p.body);
        }
    }
}

unsigned PhysicsWorld::CollisionMask(int layer) const { return layer >= 0 && layer < 32 ? impl_->layerMasks[layer] : 0; }

btCollisionWorld& PhysicsWorld::bulletWorld() { return *impl_->dynamics; }

// ---------------------------------------------------------------------------------------------
// Registration

int PhysicsWorld::Impl::HomeBodyOf(const Collider& c) const {
    // Registered bodies count even when already destroyed: they stay until their OnDisable.
    const ClassInfo& want = Rigidbody::StaticClass();
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (Behaviour* b : t->gameObject().behaviours())
            if (b->classInfo().IsA(want) && static_cast<Rigidbody*>(b)->slot_ >= 0) return static_cast<Rigidbody*>(b)->slot_;
    return -1;
}

btTransform PhysicsWorld::Impl::ColliderPose(const Collider& c) const {
    const Transform& t = c.transform();
    Vec3 pos = c.center() == Vec3(0) ? t.position() : t.TransformPoint(c.center());
    return btTransform(Bt(t.rotation()), Bt(pos));
}

btTransform PhysicsWorld::Impl::BodyPose(const Body& b) const {
    const Transform& t = b.rb->transform();
    Quat q = t.rotation();
    return btTransform(Bt(q), Bt(t.position() + q * b.com));
}

void PhysicsWorld::Impl::Place(int i) {
    Proxy& p = proxies[static_cast<size_t>(i)];
    Collider& c = *p.collider;
    p.layer = c.gameObject().layer();
    p.scale = c.transform().lossyScale();
    p.body = HomeBodyOf(c);
    p.child = -1;
    if (p.body >= 0 && !c.isTrigger()) {
        bodies[static_cast<size_t>(p.body)].children.push_back(i);
        RebuildBody(p.body);
        return;
    }
    p.shape.reset(ShapeFor(c, p.scale));
    if (!p.shape) return;  // an empty mesh: nothing to collide with
    if (btCollisionObject* spare = std::exchange(c.spareObject_, nullptr)) {
        spare->~btCollisionObject();  // a new object's start, in the old storage
        p.object.reset(new (spare) btCollisionObject());
    } else {
        p.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& o = *p.object;
    o.setCollisionShape(p.shape.get());
    int flags = p.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static colliders sleep, as Bullet keeps its static bodies: their boxes are refreshed
    // only when they move, and two sleepers are never tested against each other.
    o.setActivationState(p.body >= 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setWorldTransform(ColliderPose(c));
    o.setFriction(c.friction());
    o.setRestitution(c.bounciness());
    o.setUserIndex(i);
    o.setUserIndex2(kProxyObject | (p.body >= 0 ? kMovingBit : 0));
    dynamics->addCollisionObject(&o, int(1u << p.layer), int(layerMasks[p.layer]));
    if (p.body >= 0) bodies[static_cast<size_t>(p.body)].attached.push_back(i);
}

btCollisionShape* PhysicsWorld::Impl::ShapeFor(Collider& c, const Vec3& scale) {
    if (c.spareShape_ && math::SqrMagnitude(scale - c.spareScale_) <= 1e-10f) return std::exchange(c.spareShape_, nullptr);
    return c.CreateShape(scale);
}

void PhysicsWorld::Impl::KeepSpareShape(Proxy& p) {
    if (!p.shape) return;
    delete p.collider->spareShape_;
    p.collider->spareScale_ = p.scale;
    p.collider->spareShape_ = p.shape.release();
}

void PhysicsWorld::Impl::Unplace(int i) {
    Proxy& p = proxies[static_cast<size_t>(i)];
    auto drop = [i](std::vector<int>& v) { v.erase(std::remove(v.begin(), v.end(), i), v.end()); };
    if (p.object) {
        dynamics->removeCollisionObject(p.object.get());
        if (p.body >= 0) drop(bodies[static_cast<size_t>(p.body)].attached);
        delete std::exchange(p.collider->spareObject_, p.object.release());
        KeepSpareShape(p);
    } else if (p.body >= 0) {
        Body& b = bodies[static_cast<size_t>(p.body)];
        auto it = std::find(b.children.begin(), b.children.end(), i);
        if (it != b.children.end()) {
            b.children.erase(it);
            int body = p.body;
            p.body = -1;
            if (b.rb) RebuildBody(body);
        }
        KeepSpareShape(p);
    }
    p.body = -1;
    p.child = -1;
}

void PhysicsWorld::ColliderEnabled(Collider& c) {
    Impl& m = *impl_;
    if (c.proxy_ >= 0) return;
    int i;
    if (m.freeProxy >= 0) {
        i = m.freeProxy;
        m.freeProxy = m.proxies[static_cast<size_t>(i)].nextFree;
    } else {
        i = static_cast<int>(m.proxies.size());
        const size_t slots = m.proxies.capacity();
        m.proxies.emplace_back();
        m.proxyStamp.push_back(0);
        if (m.proxies.capacity() != slots) m.RoomForContacts();  // the slots grew: so do the contacts
    }
    m.proxies[static_cast<size_t>(i)].collider = &c;
    c.proxy_ = i;
    m.watch.Watch(c.transform());
    ObjectRec& rec = m.RecOf(c.transform());
    m.proxies[static_cast<size_t>(i)].nextOnObject = rec.firstProxy;
    rec.firstProxy = i;
    m.Requiet(c.transform());
    m.Place(i);
    m.needsSync = true;
}

void PhysicsWorld::ColliderDisabled(Collider& c) {
    Impl& m = *impl_;
    if (c.proxy_ < 0) return;
    int i = c.proxy_;
    // A destroyed collider leaves silently; a disabled or deactivated one ends its contacts.
    m.DropContactsOf(c, !c.destroyed());
    m.Unplace(i);
    {
        ObjectRec& rec = m.RecOf(c.transform());
        for (int* at = &rec.firstProxy; *at >= 0; at = &m.proxies[static_cast<size_t>(*at)].nextOnObject)
            if (*at == i) {
                *at = m.proxies[static_cast<size_t>(i)].nextOnObject;
                break;
            }
        m.proxies[static_cast<size_t>(i)].nextOnObject = -1;
    }
    m.Requiet(c.transform());
    m.Forget(c.transform());
    Proxy& p = m.proxies[static_cast<size_t>(i)];
    p.collider = nullptr;
    p.nextFree = m.freeProxy;
    m.freeProxy = i;
    c.proxy_ = -1;
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& m = *impl_;
    if (c.proxy_ < 0) return;
    m.Unplace(c.proxy_);
    delete std::exchange(c.spareShape_, nullptr);  // made for the old size
    m.Place(c.proxy_);
}

void PhysicsWorld::Impl::RehomeSubtree(GameObject& root) {
    std::vector<Collider*>& found = rehomeFound;
    found.clear();
    root.GetComponentsInChildren<Collider>(found);
    for (Collider* c : found) {
        if (c->proxy_ < 0) continue;
        Proxy& p = proxies[static_cast<size_t>(c->proxy_)];
        if (p.body == HomeBodyOf(*c) && (p.object || p.child >= 0)) continue;
        Unplace(c->proxy_);
        Place(c->proxy_);
    }
}

void PhysicsWorld::BodyEnabled(Rigidbody& rb) {
    Impl& m = *impl_;
    if (rb.slot_ >= 0) return;
    int i;
    if (m.freeBody >= 0) {
        i = m.freeBody;
        m.freeBody = m.bodies[static_cast<size_t>(i)].nextFree;
    } else {
        i = static_cast<int>(m.bodies.size());
        m.bodies.emplace_back();
    }
    Body& b = m.bodies[static_cast<size_t>(i)];
    b.rb = &rb;
    // Room for the colliders a body takes on later (a ragdoll bone's at death), and for every
    // body to be written back in one step.
    if (b.children.capacity() < 4) b.children.reserve(4);
    if (m.written.capacity() < m.bodies.size()) m.written.reserve(2 * m.bodies.size());
    if (btCompoundShape* spare = std::exchange(rb.spareCompound_, nullptr)) {
        for (int k = spare->getNumChildShapes() - 1; k >= 0; --k) spare->removeChildShapeByIndex(k);
        b.compound.reset(spare);
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, 0);
    }
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.compound.get());
    if (btRigidBody* spare = std::exchange(rb.spareBody_, nullptr)) {
        // Built afresh in the old storage: the same start as a new body, without the heap.
        spare->~btRigidBody();
        b.body.reset(new (spare) btRigidBody(info));
    } else {
        b.body = std::make_unique<btRigidBody>(info);
    }
    b.body->setUserIndex(i);
    b.body->setUserIndex2(kBodyObject);
    rb.slot_ = i;
    m.watch.Watch(rb.transform());
    {
        ObjectRec& rec = m.RecOf(rb.transform());
        b.nextOnObject = rec.firstBody;
        rec.firstBody = i;
    }
    m.RebuildBody(i);
    m.RehomeSubtree(rb.gameObject());
    Body& b2 = m.bodies[static_cast<size_t>(i)];
    if (b2.dynamic) {
        b2.body->setLinearVelocity(Bt(rb.velocity_));
        b2.body->setAngularVelocity(Bt(rb.angularVelocity_));
    }
    m.needsSync = true;
}

void PhysicsWorld::BodyDisabled(Rigidbody& rb) {
    Impl& m = *impl_;
    if (rb.slot_ < 0) return;
    int i = rb.slot_;
    Body& b = m.bodies[static_cast<size_t>(i)];
    rb.velocity_ = Gl(b.body->getLinearVelocity());
    rb.angularVelocity_ = Gl(b.body->getAngularVelocity());
    m.DropJointsOf(i);
    if (b.inWorld) m.dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.rb = nullptr;
    rb.slot_ = -1;
    {
        ObjectRec& rec = m.RecOf(rb.transform());
        for (int* at = &rec.firstBody; *at >= 0; at = &m.bodies[static_cast<size_t>(*at)].nextOnObject)
            if (*at == i) {
                *at = m.bodies[static_cast<size_t>(i)].nextOnObject;
                break;
            }
        m.bodies[static_cast<size_t>(i)].nextOnObject = -1;
    }
    m.bodies[static_cast<size_t>(i)].parked = false;
    m.Requiet(rb.transform());
    m.Forget(rb.transform());
    // Its colliders stay, now static or on a body further up.
    std::vector<int>& moved = m.rehomed;
    moved.assign(b.children.begin(), b.children.end());
    moved.insert(moved.end(), b.attached.begin(), b.attached.end());
    for (int px : moved) {
        m.Unplace(px);
        m.Place(px);
    }
    Body& b3 = m.bodies[static_cast<size_t>(i)];
    b3.children.clear();
    b3.attached.clear();
    delete std::exchange(rb.spareBody_, b3.body.release());
    delete std::exchange(rb.spareCompound_, b3.compound.release());
    b3.parkable = b3.parked = b3.pinned = false;
    b3.nextFree = m.freeBody;
    m.freeBody = i;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    if (rb.slot_ < 0) return;
    Impl& m = *impl_;
    Body& b = m.bodies[static_cast<size_t>(rb.slot_)];
    bool wasDynamic = b.dynamic;
    m.ApplyBodySettings(rb.slot_);
    if (wasDynamic != b.dynamic) {
        // Switching between kinematic and dynamic starts from the transform, at rest.
        b.body->setWorldTransform(m.BodyPose(b));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.lastPosition = rb.transform().position();
        b.lastRotation = rb.transform().rotation();
    }
}

void PhysicsWorld::Impl::RebuildBody(int i) {
    Body& b = bodies[static_cast<size_t>(i)];
    // Out of Bullet's world before the shapes it holds are replaced.
    DropJointsOf(i);  // their frames were relative to the old centre
    if (b.inWorld) dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
    const Transform& t = b.rb->transform();
    btTransform objectPose(Bt(t.rotation()), Bt(t.position()));
    btTransform inv = objectPose.inverse();
    std::vector<int>& kept = rebuildKept;
    kept.clear();
    btVector3 com(0, 0, 0);
    std::vector<btTransform>& rel = rebuildRel;
    rel.clear();
    for (int px : b.children) {
        Proxy& p = proxies[static_cast<size_t>(px)];
        // A child already shaped at this scale keeps its shape.
        const Vec3 scale = p.collider->transform().lossyScale();
        if (!p.shape || math::SqrMagnitude(scale - p.scale) > 1e-10f) {
            KeepSpareShape(p);
            p.shape.reset(ShapeFor(*p.collider, scale));
        }
        p.scale = scale;
        p.layer = p.collider->gameObject().layer();
        if (!p.shape) {
            p.body = -1;
            p.child = -1;
            continue;
        }
        rel.push_back(inv * ColliderPose(*p.collider));
        com += rel.back().getOrigin();
        kept.push_back(px);
    }
    if (!kept.empty()) com /= static_cast<btScalar>(kept.size());
    // Bullet sweeps only convex bodies; the centre is the lone collider's, so it needs no turn.
    bool alone = kept.size() == 1 && proxies[static_cast<size_t>(kept[0])].shape->isConvex() &&
                 std::fabs(rel[0].getRotation().w()) > 1 - 1e-6f;
    // The body's compound is emptied and filled again rather than made anew.
    btCompoundShape* compound = nullptr;
    if (!alone) {
        if (!b.compound) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kept.size()));
        compound = b.compound.get();
        for (int k = compound->getNumChildShapes() - 1; k >= 0; --k) compound->removeChildShapeByIndex(k);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        Proxy& p = proxies[static_cast<size_t>(kept[k])];
        rel[k].setOrigin(rel[k].getOrigin() - com);
        if (compound) compound->addChildShape(rel[k], p.shape.get());
        p.child = static_cast<int>(k);
    }
    b.children.assign(kept.begin(), kept.end());  // into the body's own storage
    b.com = Gl(com);
    b.body->setCollisionShape(alone ? proxies[static_cast<size_t>(b.children[0])].shape.get()
                                    : static_cast<btCollisionShape*>(compound));
    b.body->setWorldTransform(BodyPose(b));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
    ApplyBodySettings(i);
}

void PhysicsWorld::Impl::ApplyBodySettings(int i) {
    Body& b = bodies[static_cast<size_t>(i)];
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (b.inWorld) dynamics->removeRigidBody(&body);
    b.inWorld = false;
    bool kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.setCollisionFlags(kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    btVector3 inertia(0, 0, 0);
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
    if (!b.children.empty()) body.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    if (!kinematic) {
        if (!b.children.empty()) {
            // The inertia of the box around the shapes, as Bullet gives a compound: a body
            // turns alike whether it has one collider or several.
            btVector3 l = mx - mn;
            btScalar k = rb.mass() / 12;
            inertia.setValue(k * (l.y() * l.y() + l.z() * l.z()), k * (l.x() * l.x() + l.z() * l.z()),
                             k * (l.x() * l.x() + l.y() * l.y()));
        } else {
            inertia.setValue(rb.mass() * 0.1f, rb.mass() * 0.1f, rb.mass() * 0.1f);
        }
    }
    body.setMassProps(kinematic ? 0 : rb.mass(), inertia);
    if (kinematic) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.updateInertiaTensor();
    body.setDamping(1 - std::exp(-rb.drag()), 1 - std::exp(-rb.angularDrag()));
    int c = rb.constraints();
    body.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    body.setFlags(rb.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    // Fast small bodies (projectiles) sweep a sphere so they do not tunnel through walls.
    if (!kinematic && !b.children.empty()) {
        btVector3 ext = (mx - mn) * 0.5f;
        btScalar r = std::min(ext.x(), std::min(ext.y(), ext.z()));
        body.setCcdMotionThreshold(r);
        body.setCcdSweptSphereRadius(r * 0.5f);
    }
    unsigned group = 0, mask = 0;
    float friction = b.children.empty() ? 0.6f : INFINITY, bounce = 0;
    for (int px : b.children) {
        const Proxy& p = proxies[static_cast<size_t>(px)];
        group |= 1u << p.layer;
        mask |= layerMasks[p.layer];
        friction = std::min(friction, p.collider->friction());
        bounce = std::max(bounce, p.collider->bounciness());
    }
    body.setFriction(friction);
    body.setRestitution(bounce);
    b.group = int(group);
    b.mask = int(mask);
    b.dynamic = !kinematic;
    const bool parkable = Parkable(i);
    if (parkable != b.parkable) parkingChanged = true;
    b.parkable = parkable;
    const bool wasParked = b.parked;
    b.parked = parkable && !b.pinned;
    if (b.parked != wasParked) Requiet(rb.transform());
    if (b.parked) return;
    if (wasParked) {
        // It waited where it was left: it enters where it stands now.
        body.setWorldTransform(BodyPose(b));
        body.setInterpolationWorldTransform(body.getWorldTransform());
    }
    dynamics->addRigidBody(&body, b.group, b.mask);
    body.setGravity(rb.useGravity() && !kinematic ? dynamics->getGravity() : btVector3(0, 0, 0));
    b.inWorld = true;
}

bool PhysicsWorld::Impl::Parkable(int i) const {
    const Body& b = bodies[static_cast<size_t>(i)];
    return b.rb && !b.dynamic && b.children.empty();
}

void PhysicsWorld::Impl::Park(int i) {
    Body& b = bodies[static_cast<size_t>(i)];
    if (b.inWorld) dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.parked = true;
    Requiet(b.rb->transform());
}

void PhysicsWorld::Impl::Requiet(Transform& t) {
    const int32_t key = TransformWatch::Key(t);
    if (key < 0) return;
    const ObjectRec& rec = objects[static_cast<size_t>(key)];
    bool quiet = rec.firstProxy < 0 && rec.firstBody >= 0;
    for (int bi = rec.firstBody; quiet && bi >= 0; bi = bodies[static_cast<size_t>(bi)].nextOnObject)
        quiet = bodies[static_cast<size_t>(bi)].parked;
    watch.SetQuiet(t, quiet);
}

void PhysicsWorld::Impl::Unpark(int i) {
    Body& b = bodies[static_cast<size_t>(i)];
    b.parked = false;
    Requiet(b.rb->transform());
    if (b.inWorld) return;
    b.body->setWorldTransform(BodyPose(b));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    dynamics->addRigidBody(b.body.get(), b.group, b.mask);
    b.body->setGravity(b.rb->useGravity() && b.dynamic ? dynamics->getGravity() : btVector3(0, 0, 0));
    b.inWorld = true;
}

// ---------------------------------------------------------------------------------------------
// Stepping

bool PhysicsWorld::Impl::OnOwnBody(const Proxy& p) const {
    // A body on the collider's own object stays its home whatever the parents do; a second
    // body enabled there re-homes the colliders itself.
    if (p.body < 0) return false;
    const Rigidbody* rb = bodies[static_cast<size_t>(p.body)].rb;
    return rb && &rb->gameObject() == &p.collider->gameObject();
}

// Files a moved object anew in Bullet's tree: with the step, the part of Bullet that stays on
// the main thread.
void PhysicsWorld::Impl::Refile(btCollisionObject& o) {
    LibraryClock::Scope lib(LibraryClock::BulletSerial);
    dynamics->updateSingleAabb(&o);
}

void PhysicsWorld::Impl::SyncProxy(int i) {
    Proxy& p = proxies[static_cast<size_t>(i)];
    if (!p.collider) return;
    Collider& c = *p.collider;
    Transform& t = c.transform();
    int layer = c.gameObject().layer();
    Vec3 scale = t.lossyScale();
    // A new scale needs a new shape; a new parent may mean another body carries it.
    if (math::SqrMagnitude(scale - p.scale) > 1e-10f || ((p.object || p.child >= 0) && !OnOwnBody(p) && HomeBodyOf(c) != p.body)) {
        Unplace(i);
        Place(i);
        return;
    }
    if (p.child >= 0) {
        if (layer != p.layer) {
            p.layer = layer;
            ApplyBodySettings(p.body);
        }
        return;
    }
    if (!p.object) return;
    if (layer != p.layer) {
        p.layer = layer;
        dynamics->removeCollisionObject(p.object.get());
        dynamics->addCollisionObject(p.object.get(), int(1u << layer), int(layerMasks[layer]));
    }
    btTransform pose = ColliderPose(c);
    if (!SamePose(pose, p.object->getWorldTransform())) {
        p.object->setWorldTransform(pose);
        Refile(*p.object);
    }
}

void PhysicsWorld::Impl::SyncBody(int i, bool stepFollows) {
    Body& b = bodies[static_cast<size_t>(i)];
    if (!b.rb || !b.inWorld) return;
    const Transform& t = b.rb->transform();
    if (!b.dynamic) {
        btTransform pose = BodyPose(b);
        if (!SamePose(pose, b.body->getWorldTransform())) {
            b.body->setWorldTransform(pose);
            Refile(*b.body);
        }
        return;
    }
    if (SamePose(t.position(), t.rotation(), b.lastPosition, b.lastRotation)) return;
    // Game code moved a dynamic body's transform: it jumps there.
    b.body->setWorldTransform(BodyPose(b));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    if (RestsWhereCarried(*b.body)) {
        // Weightless and still (a self-moving projectile): stepping it would change
        // nothing, so it sleeps where it was put, still meeting what it is carried
        // into; an awake body that reaches it, a force or a new velocity wakes it.
        b.body->setActivationState(ISLAND_SLEEPING);
        b.body->setUserIndex2(b.body->getUserIndex2() | kCarriedBit);
        b.carriedAt = syncCount;
        if (!b.inCarriedList) {
            b.inCarriedList = true;
            carried.push_back(i);
        }
        Refile(*b.body);
    } else {
        b.body->setUserIndex2(b.body->getUserIndex2() & ~kCarriedBit);
        b.body->activate(true);
        // A step refreshes the bounds of every awake body itself before it looks for pairs.
        if (!stepFollows) Refile(*b.body);
    }
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
}

void PhysicsWorld::Impl::SyncAll(bool stepFollows) {
    needsSync = false;
    ++syncCount;
    // Only what changed since the last sync, in slot order as Bullet always saw them.
    watch.Take(moved);
    movedProxies.clear();
    movedBodies.clear();
    for (Transform* t : moved) {
        const int key = TransformWatch::Key(*t);
        if (key < 0) continue;
        const ObjectRec& rec = objects[static_cast<size_t>(key)];
        for (int px = rec.firstProxy; px >= 0; px = proxies[static_cast<size_t>(px)].nextOnObject) movedProxies.push_back(px);
        for (int bi = rec.firstBody; bi >= 0; bi = bodies[static_cast<size_t>(bi)].nextOnObject) movedBodies.push_back(bi);
    }
    moved.clear();
    std::sort(movedProxies.begin(), movedProxies.end());
    std::sort(movedBodies.begin(), movedBodies.end());
    for (int px : movedProxies)
        if (proxies[static_cast<size_t>(px)].collider) SyncProxy(px);
    for (int i : movedBodies) SyncBody(i, stepFollows);
    // A carried body left where it was is put down.
    size_t kept = 0;
    for (int i : carried) {
        Body& b = bodies[static_cast<size_t>(i)];
        // Only a dynamic body in the world is put down, as before it is carried again.
        if (b.rb && (b.carriedAt == syncCount || !b.inWorld || !b.dynamic)) {
            carried[kept++] = i;
            continue;
        }
        b.inCarriedList = false;
        if (b.rb) b.body->setUserIndex2(b.body->getUserIndex2() & ~kCarriedBit);
    }
    carried.resize(kept);
}

ObjectRec& PhysicsWorld::Impl::RecOf(Transform& t) {
    int32_t& key = TransformWatch::Key(t);
    if (key < 0) {
        if (freeObject >= 0) {
            key = freeObject;
            freeObject = objects[static_cast<size_t>(key)].nextFree;
            objects[static_cast<size_t>(key)] = ObjectRec{};
        } else {
            key = static_cast<int32_t>(objects.size());
            objects.emplace_back();
        }
    }
    return objects[static_cast<size_t>(key)];
}

void PhysicsWorld::Impl::Forget(Transform& t) {
    const int32_t key = TransformWatch::Key(t);
    if (!watch.Unwatch(t) || key < 0) return;
    objects[static_cast<size_t>(key)] = ObjectRec{};
    objects[static_cast<size_t>(key)].nextFree = freeObject;
    freeObject = key;
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }
void PhysicsWorld::PrepareQueries() { impl_->SyncIfNeeded(); }

void PhysicsWorld::Impl::WriteBack() {
    written.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
        Body& b = bodies[i];
        if (!b.rb || !b.inWorld || !b.dynamic || !b.body->isActive()) continue;
        if (b.body->getLinearVelocity().isZero() && b.body->getAngularVelocity().isZero()) {
            // It did not move (only Bullet's rounding would): the transform keeps its pose.
            written.push_back(static_cast<int>(i));
            continue;
        }
        const btTransform& w = b.body->getWorldTransform();
        Quat q = Gl(w.getRotation());
        Vec3 pos = Gl(w.getOrigin()) - q * b.com;
        if (!std::isfinite(pos.x + pos.y + pos.z + q.x + q.y + q.z + q.w)) {
            // A blown-up body must not poison the scene: it stops where it last was.
            Log::Error("physics: body '" + b.rb->gameObject().name() + "' blew up; reset to its last pose");
            b.body->setWorldTransform(BodyPose(b));
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        b.rb->transform().SetPositionAndRotation(pos, q);
        written.push_back(static_cast<int>(i));
    }
    // Read back after all are written: a body under another moving body (ragdoll bones) must
    // not look moved by game code when its parent was written after it.
    for (int i : written) {
        Body& b = bodies[static_cast<size_t>(i)];
        const Transform& t = b.rb->transform();
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
        for (int px : b.attached) SyncProxy(px);
    }
}

void PhysicsWorld::OnFixedStep(float dt) {
    Impl& m = *impl_;
    m.SyncAll(true);
    m.BuildJoints();
    for (Body& b : m.bodies)
        if (b.rb && b.dynamic) b.preStepVelocity = Gl(b.body->getLinearVelocity());
    {
        LibraryClock::Scope lib(LibraryClock::BulletSerial);
        m.dynamics->stepSimulation(dt, 0, dt);
    }
    m.WriteBack();
    m.ProjectJoints();
    m.CollectContacts();
    m.Dispatch();
}

void PhysicsWorld::OnLateFrame(float) { impl_->needsSync = true; }

}  // namespace rescate
