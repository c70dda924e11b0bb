/*
 * Checks a joint's axes and twist limits on load and reports the joint to the physics world when
 * it is enabled or disabled. No constraint is made here; the joint itself only carries the values.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {

RESCATE_REFLECT(CharacterJoint) {
    r.field("connectedBody", &CharacterJoint::connectedBody);
    r.field("anchor", &CharacterJoint::anchor);
    r.field("axis", &CharacterJoint::axis);
    r.field("swingAxis", &CharacterJoint::swingAxis);
    r.field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    r.field("highTwistLimit", &CharacterJoint::highTwistLimit);
    r.field("swing1Limit", &CharacterJoint::swing1Limit);
    r.field("swing2Limit", &CharacterJoint::swing2Limit);
    r.field("enableProjection", &CharacterJoint::enableProjection);
    r.field("projectionDistance", &CharacterJoint::projectionDistance);
}

void CharacterJoint::OnLoaded(LoadContext& ctx) {
    if (glm::length(axis) < 1e-6f) {
        ctx.field = "CharacterJoint.axis";
        ctx.Fail("a non-zero twist axis");
    }
    // The cross product vanishes for parallel axes and also for a zero swing axis: (1, 0, 0) with
    // (2, 0, 0) fails, with (0, 1, 0) it passes.
    if (glm::length(glm::cross(axis, swingAxis)) < 1e-6f) {
        ctx.field = "CharacterJoint.swingAxis";
        ctx.Fail("a swing axis not parallel to the twist axis");
    }
    // Equal limits pass.
    if (lowTwistLimit > highTwistLimit) {
        ctx.field = "CharacterJoint.lowTwistLimit";
        ctx.Fail("a low twist limit not above the high one");
    }
}

void CharacterJoint::OnEnable() { PhysicsWorld::Of(world()).JointEnabled(*this); }

void CharacterJoint::OnDisable() {
    // The lookup can return null, so disabling a joint in a world without physics does nothing.
    if (PhysicsWorld* pw = world().system<PhysicsWorld>()) pw->JointDisabled(*this);
}

}  // namespace rescate
