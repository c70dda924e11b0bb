#pragma once
// Puts the left hand on the weapon grip and turns the head toward a point, in the animator's
// IK pass. Its owner (the inventory, an enemy) writes ikActive and leftHandTarget.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class Animator;

class PrCharacterIK : public Behaviour {
    RESCATE_CLASS(PrCharacterIK, Behaviour)
public:
    Ref<Animator> animator;
    bool ikActive = true;
    Ref<GameObject> leftHandTarget;
    Ref<GameObject> lookObj;

    void Awake() override;
    void OnAnimatorIK(int layer) override;
    bool IKStaysOn(const Transform& character) const override;
};

}  // namespace rescate
