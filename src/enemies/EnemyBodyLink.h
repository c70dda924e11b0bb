#pragma once
// What an enemy asks of the character's body behaviours: the ragdoll it falls as and the arm
// IK that holds its weapon. Kept behind these calls so the AI does not depend on their layout.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class EnemyBodyLink {
public:
    // Adds the ragdoll behaviour to `go` (which sets the bones up and freezes them).
    static void AddRagdoll(GameObject& go);
    // Releases the ragdoll of `go` (animation off, bones loose).
    static void ActivateRagdoll(GameObject& go);
    // Pushes the released ragdoll: `force` as an impulse at `position` on `target`'s body, or
    // on the bone nearest `position` when `target` is null.
    static void PushRagdoll(GameObject& go, const Vec3& position, const Vec3& force, GameObject* target);

    // The arm IK behaviour of `go`, added when missing and `add` is set; null otherwise.
    static Behaviour* ArmIK(GameObject& go, bool add);
    static void SetArmIKActive(Behaviour& ik, bool active);
    static bool ArmIKActive(const Behaviour& ik);
    static void SetLeftHandTarget(Behaviour& ik, GameObject* target);
};

}  // namespace rescate
