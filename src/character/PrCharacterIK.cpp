/*
 * Drives the animator's left-hand and look-at goals from two target objects, and answers whether
 * the animator and both targets sit under a given character. The IK pass reads its targets afresh
 * on each call, while the hierarchy answer is kept in checked_ until one of its inputs differs.
 */
#include "character/PrCharacterIK.h"

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"

namespace rescate {

RESCATE_REFLECT(PrCharacterIK) {
    r.field("animator", &PrCharacterIK::animator)
        .field("ikActive", &PrCharacterIK::ikActive)
        .field("leftHandTarget", &PrCharacterIK::leftHandTarget)
        .field("lookObj", &PrCharacterIK::lookObj);
}

void PrCharacterIK::Awake() { animator = GetComponent<Animator>(); }

void PrCharacterIK::OnAnimatorIK(int) {
    Animator* a = animator.get();
    if (!a) return;
    // Zero weights are written before leaving, so a weight of 1 from an earlier pass is not left
    // standing.
    if (!ikActive) {
        a->SetIKPositionWeight(IKGoal::LeftHand, 0);
        a->SetIKRotationWeight(IKGoal::LeftHand, 0);
        a->SetLookAtWeight(0);
        return;
    }
    // A null target skips its own block and leaves those weights untouched; look and hand work
    // independently.
    if (GameObject* look = lookObj.get()) {
        a->SetLookAtWeight(1);
        a->SetLookAtPosition(look->transform().position());
    }
    if (GameObject* hand = leftHandTarget.get()) {
        a->SetIKPositionWeight(IKGoal::LeftHand, 1);
        a->SetIKRotationWeight(IKGoal::LeftHand, 1);
        a->SetIKPosition(IKGoal::LeftHand, hand->transform().position());
        a->SetIKRotation(IKGoal::LeftHand, hand->transform().rotation());
    }
}

bool PrCharacterIK::IKStaysOn(const Transform& character) const {
    StayCheck& c = checked_;
    if (c.character == &character && c.revision == character.hierarchyRevision() && c.animator == animator &&
        c.look == lookObj && c.hand == leftHandTarget)
        return c.stays;
    // Null counts as inside, so an unset target never turns the answer false. The walk starts at
    // the object itself, so the character's own object passes too.
    auto inside = [&](const GameObject* g) {
        if (!g) return true;
        for (const Transform* t = &g->transform(); t; t = t->parent())
            if (t == &character) return true;
        return false;
    };
    const Animator* a = animator.get();
    c = StayCheck{animator, lookObj, leftHandTarget, &character, character.hierarchyRevision(),
                  inside(a ? &a->gameObject() : nullptr) && inside(lookObj.get()) && inside(leftHandTarget.get())};
    return c.stays;
}

}  // namespace rescate
