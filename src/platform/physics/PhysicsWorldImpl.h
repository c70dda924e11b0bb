#pragma once
// Internals of PhysicsWorld shared by its source files; nothing outside physics/ includes it.
#include <btBulletDynamicsCommon.h>

#include <nlohmann/json_fwd.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SwarmBroadphase.h"

namespace rescate {

class Collider;
class Rigidbody;
class CharacterJoint;

namespace physics_detail {

// Tags in btCollisionObject::getUserIndex2(): what getUserIndex() counts.
enum ObjectKind : int { kProxyObject = 1, kBodyObject = 2 };
inline constexpr int kMovingBit = 1 << 4;   // moves with a body: may pair with static colliders
inline constexpr int kCarriedBit = 1 << 5;  // a body game code carries: rests between moves

inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 Gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat Gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// One registered collider.
struct Proxy {
    Collider* collider = nullptr;  // null: free slot
    int body = -1;                 // body slot it moves with, or -1 (static)
    int child = -1;                // index in the body's compound (0 when alone on it) when solid on a body
    std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
    std::unique_ptr<btCollisionShape> shape;
    Vec3 scale{1};
    int layer = 0;
    int nextFree = -1;
    int nextOnObject = -1;  // the next proxy of a collider on the same object
};

// What the physics keeps on one object: its registered colliders and bodies, linked.
struct ObjectRec {
    int firstProxy = -1;
    int firstBody = -1;
    int nextFree = -1;
};

struct Body {
    Rigidbody* rb = nullptr;  // null: free slot
    std::unique_ptr<btRigidBody> body;
    // Several colliders, or one turned against the object, go in a compound; a lone collider
    // is the body's own shape, so Bullet's swept motion keeps a fast body out of thin walls.
    std::unique_ptr<btCompoundShape> compound;
    std::vector<int> children;  // proxies in the compound, by child index
    std::vector<int> attached;  // trigger proxies that follow this body
    std::vector<int> joints;    // built joints that hold this body, by record
    Vec3 com{0};                // body origin in the object's frame (unscaled)
    Vec3 lastPosition{0};       // the pose last written to the transform
    Quat lastRotation{1, 0, 0, 0};
    Vec3 preStepVelocity{0};    // for the relative velocity of collisions
    bool inWorld = false;
    bool dynamic = false;
    // Kinematic with no shape (a ragdoll bone while its soldier lives): nothing can meet it
    // and it moves nothing, so it waits outside Bullet's world instead of being filed and
    // stepped every frame. A joint to a body in the world pins it there.
    bool parkable = false;
    bool parked = false;
    bool pinned = false;
    int group = 0, mask = 0;
    bool inCarriedList = false;
    uint32_t carriedAt = 0;     // the sync that last carried it
    int nextFree = -1;
    int nextOnObject = -1;      // the next body on the same object
};

// Bullet skips pairs of two sleepers; a body that rests where game code carries it still has
// to meet the walls and zones it is carried into.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (btCollisionDispatcher::needsCollision(a, b)) return true;
        return ((a->getUserIndex2() | b->getUserIndex2()) & kCarriedBit) && a->checkCollideWith(b) &&
               b->checkCollideWith(a);
    }
};

struct Joint {
    CharacterJoint* joint = nullptr;  // null: a record left by a disabled joint
    std::unique_ptr<btConeTwistConstraint> constraint;
    int bodyA = -1, bodyB = -1;
    bool inWorld = false;  // a joint between two parked bodies holds nothing and stays out
};

struct ContactRec {
    uint64_t key = 0;  // the two collider handles, lower first
    Ref<Collider> a, b;
    bool trigger = false;
    bool reportCollision = false;
    int count = 0;
    ContactPoint points[Collision::kMaxContacts];  // seen from a: normal from b towards a
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
struct Event {
    EventKind kind;
    ContactRec rec;  // collision enter only
    Ref<Collider> a, b;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    explicit Impl(World& w);
    ~Impl() override;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

    // Which registered collider a Bullet object (and compound child) stands for; -1 if none.
    int ProxyOf(const btCollisionObject* o, int childIndex) const {
        int kind = o->getUserIndex2() & 0xF;
        int i = o->getUserIndex();
        if (kind == physics_detail::kProxyObject) return i;
        if (kind == physics_detail::kBodyObject) {
            const auto& ch = bodies[static_cast<size_t>(i)].children;
            if (childIndex < 0 && ch.size() == 1) return ch[0];
            if (childIndex >= 0 && static_cast<size_t>(childIndex) < ch.size()) return ch[static_cast<size_t>(childIndex)];
        }
        return -1;
    }
    bool Accepts(int proxy, unsigned mask, QueryTriggers triggers) const;

    void LoadLayers();
    void ReadIgnoredPairs(const nlohmann::json& doc);
    void NoteSwarmPairs();  // tells the broad phase whether the swarm meets itself
    void Place(int proxy);  // adds a registered collider to its home (body compound or own object)
    void Unplace(int proxy);
    void RebuildBody(int body);
    void ApplyBodySettings(int body);
    void RehomeSubtree(GameObject& root);
    int HomeBodyOf(const Collider& c) const;
    btTransform ColliderPose(const Collider& c) const;
    btTransform BodyPose(const physics_detail::Body& b) const;
    bool OnOwnBody(const physics_detail::Proxy& p) const;
    void Refile(btCollisionObject& o);
    void SyncProxy(int proxy);
    void SyncBody(int body, bool stepFollows);
    void SyncAll(bool stepFollows = false);
    void SyncIfNeeded() {
        if (needsSync) SyncAll();
    }
    void WriteBack();
    Vec3 PreStepVelocity(const Collider& c) const;
    void BuildJoints();
    void DropJointsOf(int body);
    void DropJoint(int record);
    void CompactJoints();
    bool Parkable(int body) const;
    bool JointWanted(const physics_detail::Joint& j) const;
    void SettleParking();
    void Park(int body);
    void Unpark(int body);
    void Requiet(Transform& t);  // quiet while all it holds is parked bodies
    void ProjectJoints();
    void CollectContacts();
    void Dispatch();
    // Room for the contacts of as many colliders as there are slots for; called when the slots
    // grow, which asks the heap anyway.
    void RoomForContacts();
    void Deliver(physics_detail::EventKind kind, Collider& self, Collider& other, const physics_detail::ContactRec* rec,
                 bool selfIsA);
    void DropContactsOf(Collider& c, bool sendExit);

    World& world;
    btDefaultCollisionConfiguration config;
    physics_detail::Dispatcher dispatcher{&config};
    physics_detail::SwarmBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

    std::vector<physics_detail::Proxy> proxies;
    int freeProxy = -1;
    std::vector<physics_detail::Body> bodies;
    int freeBody = -1;
    std::vector<physics_detail::Joint> joints;  // in the order they were enabled
    size_t deadJoints = 0;
    bool parkingChanged = false;  // a body became or stopped being parkable

    unsigned layerMasks[32];
    bool needsSync = true;
    // What moved since the last sync; only that is compared and pushed into Bullet.
    TransformWatch watch;
    std::vector<Transform*> moved;
    std::vector<int> movedProxies, movedBodies;
    std::vector<int> carried;  // bodies that rest where game code last put them
    std::vector<physics_detail::ObjectRec> objects;  // by the watch's key of each object
    int freeObject = -1;
    physics_detail::ObjectRec& RecOf(Transform& t);
    void Forget(Transform& t);  // after its last collider or body left
    uint32_t syncCount = 0;

    static constexpr size_t kContactRoom = 128;
    // Swapped every step: when one grows the other is grown alike, so a new peak of contacts
    // costs one allocation instead of one in each list on later steps.
    std::vector<physics_detail::ContactRec> contacts, nextContacts;
    std::vector<physics_detail::Event> events, pendingExits;
    std::vector<Ref<Behaviour>> receivers;
    std::vector<int> written;  // bodies written back this step

    // Registration scratch, reused so bodies and colliders come and go without allocating.
    std::vector<int> rebuildKept, rehomed;
    std::vector<btTransform> rebuildRel;
    std::vector<Collider*> rehomeFound;
    // The collider's shape for `scale`: its spare one when that fits, else a new one.
    btCollisionShape* ShapeFor(Collider& c, const Vec3& scale);
    void KeepSpareShape(physics_detail::Proxy& p);

    // Query scratch, reused so queries do not allocate.
    std::vector<uint32_t> proxyStamp;
    uint32_t stamp = 0;
    std::vector<RaycastHit> hitScratch;
    btSphereShape querySphere{1};
    btBoxShape queryBox{btVector3(1, 1, 1)};
    btCollisionObject queryObject;
};

}  // namespace rescate
