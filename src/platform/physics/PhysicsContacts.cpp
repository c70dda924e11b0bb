// Trigger and collision contacts of PhysicsWorld: gathered from Bullet's contact manifolds
// after each step, compared with the previous step's, and delivered to behaviours.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

using namespace physics_detail;

namespace {
constexpr float kTouching = 1e-3f;  // contact distance that still counts as touching

// By the colliders' slots in this world, not their handles: handles follow whatever earlier
// worlds of the process left behind, and the contacts' order must follow this world alone.
uint64_t PairKey(int a, int b) { return (uint64_t(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b); }
}  // namespace

void PhysicsWorld::Impl::CollectContacts() {
    nextContacts.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int k = 0; k < manifolds; ++k) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(k);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A point still apart counts when the solver pushed on it: the bodies would have
            // met within the step (a sphere on a box is stopped a few millimetres early).
            if (pt.getDistance() > kTouching && pt.getAppliedImpulse() <= 0) continue;
            int p0 = ProxyOf(o0, pt.m_index0), p1 = ProxyOf(o1, pt.m_index1);
            if (p0 < 0 || p1 < 0 || p0 == p1) continue;
            const Proxy& x0 = proxies[static_cast<size_t>(p0)];
            const Proxy& x1 = proxies[static_cast<size_t>(p1)];
            if (!x0.collider || !x1.collider) continue;
            if (!(layerMasks[x0.layer] & (1u << x1.layer))) continue;
            bool swap = p0 > p1;
            Collider& a = swap ? *x1.collider : *x0.collider;
            Collider& b = swap ? *x0.collider : *x1.collider;
            ContactRec rec;
            rec.key = swap ? PairKey(p1, p0) : PairKey(p0, p1);
            rec.a = &a;
            rec.b = &b;
            rec.trigger = a.isTrigger() || b.isTrigger();
            auto dynamicBody = [&](const Proxy& x) { return x.body >= 0 && bodies[static_cast<size_t>(x.body)].dynamic; };
            rec.reportCollision = !rec.trigger && (dynamicBody(x0) || dynamicBody(x1));
            // Bullet's normal points from body 1 towards body 0.
            Vec3 n = Gl(pt.m_normalWorldOnB);
            ContactPoint& cp = rec.points[0];
            cp.point = Gl((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = swap ? -n : n;
            cp.separation = pt.getDistance();
            rec.count = 1;
            nextContacts.push_back(rec);
        }
    }
    std::sort(nextContacts.begin(), nextContacts.end(),
              [](const ContactRec& x, const ContactRec& y) { return x.key < y.key; });
    // One record per pair, with up to four of its points.
    size_t out = 0;
    for (size_t i = 0; i < nextContacts.size(); ++i) {
        if (out > 0 && nextContacts[out - 1].key == nextContacts[i].key) {
            ContactRec& r = nextContacts[out - 1];
            if (r.count < Collision::kMaxContacts) r.points[r.count++] = nextContacts[i].points[0];
            continue;
        }
        if (out != i) nextContacts[out] = nextContacts[i];
        ++out;
    }
    nextContacts.resize(out);
    if (contacts.capacity() < nextContacts.capacity()) contacts.reserve(nextContacts.capacity());
}

void PhysicsWorld::Impl::RoomForContacts() {
    // Most colliders touch one or two others (the floor, a wall); four points for each slot
    // leave room for a crowd pressed together. The event lists swap every step: both.
    const size_t room = static_cast<size_t>(Collision::kMaxContacts) * proxies.capacity();
    if (nextContacts.capacity() >= room) return;
    nextContacts.reserve(room);
    contacts.reserve(room);
    events.reserve(room);
    pendingExits.reserve(room);
}

void PhysicsWorld::Impl::Dispatch() {
    events.clear();
    events.swap(pendingExits);
    // Both lists are sorted by key: one merge finds what began, went on and ended.
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < nextContacts.size()) {
        bool takeOld = j >= nextContacts.size() || (i < contacts.size() && contacts[i].key < nextContacts[j].key);
        bool takeNew = i >= contacts.size() || (j < nextContacts.size() && nextContacts[j].key < contacts[i].key);
        if (takeOld) {
            const ContactRec& r = contacts[i++];
            if (r.trigger) events.push_back({EventKind::TriggerExit, {}, r.a, r.b});
        } else if (takeNew) {
            const ContactRec& r = nextContacts[j++];
            if (r.trigger)
                events.push_back({EventKind::TriggerEnter, {}, r.a, r.b});
            else if (r.reportCollision)
                events.push_back({EventKind::CollisionEnter, r, r.a, r.b});
        } else {
            const ContactRec& r = nextContacts[j];
            if (r.trigger) events.push_back({EventKind::TriggerStay, {}, r.a, r.b});
            ++i;
            ++j;
        }
    }
    contacts.swap(nextContacts);
    // Callbacks may disable or destroy colliders; those edit `contacts`, never `events`.
    for (size_t k = 0; k < events.size(); ++k) {
        Collider* a = events[k].a.get();
        Collider* b = events[k].b.get();
        if (!a || !b) continue;
        EventKind kind = events[k].kind;
        const ContactRec* rec = kind == EventKind::CollisionEnter ? &events[k].rec : nullptr;
        Deliver(kind, *a, *b, rec, true);
        if ((a = events[k].a.get()) && (b = events[k].b.get())) Deliver(kind, *b, *a, rec, false);
    }
    events.clear();
}

void PhysicsWorld::Impl::Deliver(EventKind kind, Collider& self, Collider& other, const ContactRec* rec, bool selfIsA) {
    GameObject& go = self.gameObject();
    receivers.clear();
    auto add = [&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (Behaviour* bh : g.behaviours())
            if (!bh->destroyed()) receivers.push_back(bh);
    };
    add(go);
    Rigidbody* body = self.attachedRigidbody();
    if (body && &body->gameObject() != &go) add(body->gameObject());
    if (receivers.empty()) return;
    Collision col;
    if (kind == EventKind::CollisionEnter) {
        col.collider = &other;
        col.rigidbody = other.attachedRigidbody();
        col.relativeVelocity = PreStepVelocity(other) - PreStepVelocity(self);
        col.contactCount = rec->count;
        for (int k = 0; k < rec->count; ++k) {
            ContactPoint cp = rec->points[k];
            if (!selfIsA) cp.normal = -cp.normal;
            cp.thisCollider = &self;
            cp.otherCollider = &other;
            col.contacts[static_cast<size_t>(k)] = cp;
        }
    }
    // `receivers` is not touched by callbacks: contacts are delivered from one place only.
    // A callback may destroy either collider at once; the rest then hear nothing.
    Ref<Collider> selfRef(self), otherRef(other);
    for (size_t k = 0; k < receivers.size(); ++k) {
        Behaviour* bh = receivers[k].get();
        Collider* o = otherRef.get();
        if (!o || !selfRef.get()) return;
        if (!bh || bh->destroyed()) continue;
        switch (kind) {
            case EventKind::TriggerEnter: bh->OnTriggerEnter(*o); break;
            case EventKind::TriggerStay: bh->OnTriggerStay(*o); break;
            case EventKind::TriggerExit: bh->OnTriggerExit(*o); break;
            case EventKind::CollisionEnter: bh->OnCollisionEnter(col); break;
        }
    }
}

Vec3 PhysicsWorld::Impl::PreStepVelocity(const Collider& c) const {
    if (c.proxyIndex() < 0) return Vec3(0);
    int body = proxies[static_cast<size_t>(c.proxyIndex())].body;
    if (body < 0 || !bodies[static_cast<size_t>(body)].dynamic) return Vec3(0);
    return bodies[static_cast<size_t>(body)].preStepVelocity;
}

void PhysicsWorld::Impl::DropContactsOf(Collider& c, bool sendExit) {
    auto involves = [&](const ContactRec& r) { return r.a.get() == &c || r.b.get() == &c; };
    for (const ContactRec& r : contacts)
        if (sendExit && r.trigger && involves(r)) pendingExits.push_back({EventKind::TriggerExit, {}, r.a, r.b});
    contacts.erase(std::remove_if(contacts.begin(), contacts.end(), involves), contacts.end());
}

}  // namespace rescate
