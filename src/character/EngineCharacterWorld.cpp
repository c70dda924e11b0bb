#include "character/EngineCharacterWorld.h"

#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {
namespace {
GameObject* FindTagged(GameObject& go, Name tag) {
    if (go.CompareTag(tag)) return &go;
    for (Transform* c : go.transform().children())
        if (GameObject* f = FindTagged(c->gameObject(), tag)) return f;
    return nullptr;
}
GameObject* FindNamed(GameObject& go, std::string_view name) {
    if (go.name() == name) return &go;
    for (Transform* c : go.transform().children())
        if (GameObject* f = FindNamed(c->gameObject(), name)) return f;
    return nullptr;
}
}  // namespace

EngineCharacterWorld::EngineCharacterWorld(PrTopDownCharController& owner) : owner_(owner) {}

Animator* EngineCharacterWorld::animator() const { return owner_.gameObject().GetComponentInChildren<Animator>(true); }
Rigidbody* EngineCharacterWorld::body() const { return owner_.gameObject().GetComponent<Rigidbody>(); }
CapsuleCollider* EngineCharacterWorld::capsule() const { return owner_.gameObject().GetComponent<CapsuleCollider>(); }

bool EngineCharacterWorld::IsOwn(const RaycastHit& hit) const {
    Transform* t = hit.transform();
    return t && (t == &owner_.transform() || t->IsChildOf(owner_.transform()));
}

bool EngineCharacterWorld::Raycast(const Vec3& origin, const Vec3& direction, float length, uint32_t layerMask,
                                   Vec3* point) {
    // Trigger volumes (spawn points, zones) are no ground, ceiling or floor to aim at.
    PhysicsWorld::Of(owner_.world())
        .RaycastAll(origin, direction, hits_, length, layerMask, QueryTriggers::Ignore);
    for (const RaycastHit& h : hits_) {
        if (IsOwn(h)) continue;
        if (point) *point = h.point;
        return true;
    }
    return false;
}

bool EngineCharacterWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float length) {
    RaycastHit hit;
    if (!PhysicsWorld::Of(owner_.world()).SphereCast(origin, radius, direction, hit, length, kAllLayers,
                                                     QueryTriggers::Ignore))
        return false;
    return !IsOwn(hit);
}

Vec3 EngineCharacterWorld::gravity() const { return PhysicsWorld::Of(owner_.world()).gravity(); }

Vec3 EngineCharacterWorld::velocity() const {
    Rigidbody* b = body();
    return b ? b->velocity() : velocity_;
}

void EngineCharacterWorld::SetVelocity(const Vec3& v) {
    if (Rigidbody* b = body())
        b->SetVelocity(v);
    else
        velocity_ = v;
}

void EngineCharacterWorld::AddForce(const Vec3& force) {
    if (Rigidbody* b = body()) b->AddForce(force);
}

void EngineCharacterWorld::FreezeRotation() {
    if (Rigidbody* b = body()) b->SetFreezeRotation(true);
}

float EngineCharacterWorld::capsuleRadius() const {
    CapsuleCollider* c = capsule();
    return c ? c->radius() : 0.0f;
}
float EngineCharacterWorld::capsuleHeight() const {
    CapsuleCollider* c = capsule();
    return c ? c->height() : 0.0f;
}
Vec3 EngineCharacterWorld::capsuleCenter() const {
    CapsuleCollider* c = capsule();
    return c ? c->center() : Vec3(0);
}
void EngineCharacterWorld::SetCapsule(float height, const Vec3& center) {
    if (CapsuleCollider* c = capsule()) {
        c->SetHeight(height);
        c->SetCenter(center);
    }
}

void EngineCharacterWorld::SetFloat(Name name, float target, float dampTime, float dt) {
    if (Animator* a = animator()) a->SetFloat(name, target, dampTime, dt);
}
void EngineCharacterWorld::SetBool(Name name, bool value) {
    if (Animator* a = animator()) a->SetBool(name, value);
}
void EngineCharacterWorld::SetTrigger(Name name) {
    if (Animator* a = animator()) a->SetTrigger(name);
}
Name EngineCharacterWorld::CurrentState() const {
    Animator* a = animator();
    return a ? a->CurrentState(0) : Name();
}
void EngineCharacterWorld::SetApplyRootMotion(bool on) {
    rootMotion_ = on;
    if (Animator* a = animator()) a->applyRootMotion = on;
}
void EngineCharacterWorld::SetAnimatorSpeed(float speed) {
    if (Animator* a = animator()) a->speed = speed;
}
Vec3 EngineCharacterWorld::rootMotionDelta() const {
    // Root motion switched off gives the body no displacement.
    Animator* a = animator();
    return a && rootMotion_ ? a->deltaPosition() : Vec3(0);
}

bool EngineCharacterWorld::mainCameraExists() const { return owner_.world().FindWithTag(tags::MainCamera) != nullptr; }

GameObject* EngineCharacterWorld::CameraUnder(GameObject& rig) const {
    if (GameObject* tagged = FindTagged(rig, tags::MainCamera)) return tagged;
    return FindNamed(rig, "Camera");
}

bool EngineCharacterWorld::PointerRay(Vec3&, Vec3&) const { return false; }
Vec2 EngineCharacterWorld::StickValue(const Ref<Behaviour>& stick) const {
    Behaviour* b = stick.get();
    auto* j = b ? dynamic_cast<ui::Joystick*>(b) : nullptr;
    return j ? j->Direction() : Vec2(0);
}
bool EngineCharacterWorld::StickPresent(const Ref<Behaviour>& stick) const { return stick.alive(); }
void EngineCharacterWorld::SetMaterialColor(const Ref<Behaviour>&, Name, const Color&) {}

}  // namespace rescate
