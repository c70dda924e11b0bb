/*
 * Answers the controller's questions by forwarding them to the components of the owner's object
 * and to the world's physics, input and main camera. Each call looks its component up afresh and
 * falls back to a neutral value or does nothing when it is absent, so the controller needs no
 * checks of its own. The state kept between calls is the root motion switch, a substitute velocity
 * and a reused hit buffer.
 */
#include "character/EngineCharacterWorld.h"

#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Joystick.h"

namespace rescate {

EngineCharacterWorld::EngineCharacterWorld(PrTopDownCharController& owner) : owner_(owner) {}

// The animator may sit on a child, such as the model, while body and capsule must be on the
// character's object itself. No pointer is kept, so a component removed or replaced later cannot
// leave a stale one.
Animator* EngineCharacterWorld::animator() const { return owner_.gameObject().GetComponentInChildren<Animator>(true); }
Rigidbody* EngineCharacterWorld::body() const { return owner_.gameObject().GetComponent<Rigidbody>(); }
CapsuleCollider* EngineCharacterWorld::capsule() const { return owner_.gameObject().GetComponent<CapsuleCollider>(); }

// Own means the character's object or anything below it. A hit without a transform counts as
// foreign.
bool EngineCharacterWorld::IsOwn(const RaycastHit& hit) const {
    Transform* t = hit.transform();
    return t && (t == &owner_.transform() || t->IsChildOf(owner_.transform()));
}

bool EngineCharacterWorld::Raycast(const Vec3& origin, const Vec3& direction, float length, uint32_t layerMask,
                                   Vec3* point) {
    // Trigger volumes (spawn points, zones) are no ground, ceiling or floor to aim at.
    PhysicsWorld::Of(owner_.world())
        .RaycastAll(origin, direction, hits_, length, layerMask, QueryTriggers::Ignore);
    // A ray may start inside the character's capsule or cross a limb, so all hits are gathered and
    // own ones passed over. The first foreign hit in the list decides; on a miss `point` is left
    // untouched.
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

// Without a body this returns what SetVelocity last stored, zero at first, so the controller reads
// back its own value although nothing moves.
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

// Unlike SetVelocity this has no substitute: without a body the force is dropped and velocity_
// stays unchanged.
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
// A missing capsule reads as radius 0, height 0 and centre at the origin, so lengths computed from
// it shrink to nothing.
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
// Without an animator this is a default Name, to be compared like any other state name.
Name EngineCharacterWorld::CurrentState() const {
    Animator* a = animator();
    return a ? a->CurrentState(0) : Name();
}
void EngineCharacterWorld::SetApplyRootMotion(bool on) {
    // Remembered even when there is no animator yet, because rootMotionDelta tests this flag and
    // not the animator's own.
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

bool EngineCharacterWorld::mainCameraExists() const { return Camera::Main(owner_.world()) != nullptr; }

GameObject* EngineCharacterWorld::CameraUnder(GameObject& rig) const {
    if (Camera* c = rig.GetComponentInChildren<Camera>(true)) return &c->gameObject();
    return nullptr;
}

// On false, `origin` and `direction` keep their old values, so callers must test the result first.
// With several fingers down the first in the list is used.
bool EngineCharacterWorld::PointerRay(Vec3& origin, Vec3& direction) const {
    World& w = owner_.world();
    Camera* cam = Camera::Main(w);
    if (!cam) return false;
    const Input& in = Input::Of(w);
    // On a phone the finger is the pointer.
    const Vec2 p = in.touches().empty() ? in.mousePosition() : in.touches().front().position;
    const Ray r = cam->ScreenPointToRay(Vec3(p, 0));
    origin = r.origin;
    direction = r.direction;
    return true;
}
// A dead reference and a behaviour that is not a Joystick both read as a centred stick.
Vec2 EngineCharacterWorld::StickValue(const Ref<Behaviour>& stick) const {
    Behaviour* b = stick.get();
    auto* j = b ? dynamic_cast<ui::Joystick*>(b) : nullptr;
    return j ? j->Direction() : Vec2(0);
}
// Tests only that the reference is alive, not its type, so a present stick can still read zero
// above.
bool EngineCharacterWorld::StickPresent(const Ref<Behaviour>& stick) const { return stick.alive(); }
void EngineCharacterWorld::SetMaterialColor(const Ref<Behaviour>& renderer, Name property, const Color& c) {
    Behaviour* b = renderer.get();
    // The null test comes first; a live behaviour that is no Renderer is ignored as well.
    if (auto* r = b ? dynamic_cast<Renderer*>(b) : nullptr) r->material().SetColor(property, c);
}

}  // namespace rescate
