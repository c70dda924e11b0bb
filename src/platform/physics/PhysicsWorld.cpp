#include "platform/physics/PhysicsWorld.h"

namespace rescate {

struct PhysicsWorld::Impl {};

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* p = world.system<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>(world);
}

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::OnFixedStep(float) {}
void PhysicsWorld::ColliderEnabled(Collider&) {}
void PhysicsWorld::ColliderDisabled(Collider&) {}
void PhysicsWorld::ColliderChanged(Collider&) {}
void PhysicsWorld::BodyEnabled(Rigidbody&) {}
void PhysicsWorld::BodyDisabled(Rigidbody&) {}
void PhysicsWorld::BodyChanged(Rigidbody&) {}

}  // namespace rescate
