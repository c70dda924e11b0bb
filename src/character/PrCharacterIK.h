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

private:
    // The last answer of IKStaysOn and what it was given: the walks up from the grip cost a
    // crowd of soldiers dearly, and their answer holds while none of it changes.
    struct StayCheck {
        Ref<Animator> animator;
        Ref<GameObject> look, hand;
        const Transform* character = nullptr;
        uint32_t revision = 0;
        bool stays = false;
    };
    mutable StayCheck checked_;
};

}  // namespace rescate
