#include "character/EngineCharacterWorld.h"

#include "character/PrTopDownCharController.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {
namespace {
GameObject* FindTagged(GameObject& go, Name tag) {
    if (go.CompareTag(tag)) return &go;
    for (Transform* c : go.transform().children())
        if (GameObject* f = FindTagged(c->gameObject(), tag)) return f;
    return nullptr;
}
}  // namespace

EngineCharacterWorld::EngineCharacterWorld(PrTopDownCharController& owner) : owner_(owner) {}

bool EngineCharacterWorld::Raycast(const Vec3&, const Vec3&, float, uint32_t, Vec3*) { return false; }
bool EngineCharacterWorld::SphereCast(const Vec3&, float, const Vec3&, float) { return false; }
Vec3 EngineCharacterWorld::gravity() const { return {0, -9.81f, 0}; }
Vec3 EngineCharacterWorld::velocity() const { return velocity_; }
void EngineCharacterWorld::SetVelocity(const Vec3& v) { velocity_ = v; }
void EngineCharacterWorld::AddForce(const Vec3&) {}
void EngineCharacterWorld::FreezeRotation() {}
float EngineCharacterWorld::capsuleRadius() const { return radius_; }
float EngineCharacterWorld::capsuleHeight() const { return height_; }
Vec3 EngineCharacterWorld::capsuleCenter() const { return center_; }
void EngineCharacterWorld::SetCapsule(float height, const Vec3& center) {
    height_ = height;
    center_ = center;
}
void EngineCharacterWorld::SetFloat(Name, float, float, float) {}
void EngineCharacterWorld::SetBool(Name, bool) {}
void EngineCharacterWorld::SetTrigger(Name) {}
Name EngineCharacterWorld::CurrentState() const { return {}; }
void EngineCharacterWorld::SetApplyRootMotion(bool) {}
void EngineCharacterWorld::SetAnimatorSpeed(float) {}
Vec3 EngineCharacterWorld::rootMotionDelta() const { return Vec3(0); }

bool EngineCharacterWorld::mainCameraExists() const { return owner_.world().FindWithTag(tags::MainCamera) != nullptr; }

GameObject* EngineCharacterWorld::CameraUnder(GameObject& rig) const { return FindTagged(rig, tags::MainCamera); }

bool EngineCharacterWorld::PointerRay(Vec3&, Vec3&) const { return false; }
Vec2 EngineCharacterWorld::StickValue(const Ref<Behaviour>&) const { return Vec2(0); }
bool EngineCharacterWorld::StickPresent(const Ref<Behaviour>& stick) const { return stick.alive(); }
void EngineCharacterWorld::SetMaterialColor(const Ref<Behaviour>&, Name, const Color&) {}

}  // namespace rescate
