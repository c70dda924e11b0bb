#pragma once
// A ball-and-socket joint with a twist range and a swing cone, as ragdoll bones use: it ties
// the Rigidbody on its object to `connectedBody` (or to a fixed point when that is empty).
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rescate {

class Rigidbody;

class CharacterJoint : public Behaviour {
    RESCATE_CLASS(CharacterJoint, Behaviour)
public:
    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0};            // in the object's own space
    Vec3 axis{1, 0, 0};        // twist axis, own space
    Vec3 swingAxis{0, 1, 0};   // own space
    float lowTwistLimit = -20;  // degrees
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    // Projection pulls the body back when the joint has come apart further than this.
    bool enableProjection = false;
    float projectionDistance = 0.1f;

    // Changes made at run time take effect from the next fixed step.
    void SetEnableProjection(bool on) { enableProjection = on; }
    bool built() const { return built_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnLoaded(LoadContext& ctx) override;

private:
    friend class PhysicsWorld;
    bool registered_ = false;
    bool built_ = false;
    int record_ = -1;  // its place in the physics world's joint list
};

}  // namespace rescate
