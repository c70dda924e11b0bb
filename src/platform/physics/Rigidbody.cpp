#include "platform/physics/Rigidbody.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace rescate {

RESCATE_REFLECT(Rigidbody) {
    r.field("mass", &Rigidbody::mass_);
    r.field("drag", &Rigidbody::drag_);
    r.field("angularDrag", &Rigidbody::angularDrag_);
    r.field("useGravity", &Rigidbody::useGravity_);
    r.field("isKinematic", &Rigidbody::isKinematic_);
    r.field("constraints", &Rigidbody::constraints_);
    r.field("velocity", &Rigidbody::velocity_);
    r.field("angularVelocity", &Rigidbody::angularVelocity_);
}

void Rigidbody::OnLoaded(LoadContext& ctx) {
    if (!(mass_ > 0)) {
        ctx.field = "Rigidbody.mass";
        ctx.Fail("a mass above 0");
    }
    if (drag_ < 0 || angularDrag_ < 0) {
        ctx.field = drag_ < 0 ? "Rigidbody.drag" : "Rigidbody.angularDrag";
        ctx.Fail("a drag of 0 or more");
    }
    if (constraints_ & ~kFreezeAll) {
        ctx.field = "Rigidbody.constraints";
        ctx.Fail("freeze bits 2 to 64 (positions x, y, z = 2, 4, 8; rotations x, y, z = 16, 32, 64)");
    }
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).BodyEnabled(*this); }

void Rigidbody::OnDisable() {
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->BodyDisabled(*this);
}

}  // namespace rescate
