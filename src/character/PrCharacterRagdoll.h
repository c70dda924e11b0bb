#pragma once
// A character's ragdoll: bones with their own bodies and joints, frozen while it lives,
// released and pushed at death or blown apart by a blast, frozen again after a while.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class ParticleSystem;
class PrWeapon;

class PrCharacterRagdoll : public Behaviour {
    RESCATE_CLASS(PrCharacterRagdoll, Behaviour)
public:
    std::vector<Ref<GameObject>> ragdollBones;  // trailing entries may be empty
    bool DeactivateAtStart = true;
    Ref<GameObject> weaponObject;
    std::vector<Ref<ParticleSystem>> VFXParticles;
    bool active = false;
    float ragdollTimer = 5;  // seconds a released ragdoll stays loose
    float activeRagdollTimer = 0;

    void Awake() override;
    void Update() override;

    void InitializeRagdoll();
    void ActivateRagdoll();
    void DeactivateRagdoll();
    void SetForceToRagdoll(const Vec3& position, const Vec3& force, GameObject* target);
    void SetExplosiveForce(Vec3 position);

private:
    void FreezeBones();
    std::vector<PrWeapon*> weapons_;  // the search for the held weapon, reused at death
};

}  // namespace rescate
