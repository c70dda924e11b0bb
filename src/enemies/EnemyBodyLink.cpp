/*
 * Forwards an enemy's requests to the ragdoll and arm IK components of a character. Calls that
 * need a component do nothing when it is absent, and adding one that is already there leaves the
 * existing one in place.
 */
#include "enemies/EnemyBodyLink.h"

#include "character/PrCharacterIK.h"
#include "character/PrCharacterRagdoll.h"

namespace rescate {


void EnemyBodyLink::AddRagdoll(GameObject& go) {
    if (!go.GetComponent<PrCharacterRagdoll>()) go.AddComponent<PrCharacterRagdoll>();
}

void EnemyBodyLink::ActivateRagdoll(GameObject& go) {
    if (auto* r = go.GetComponent<PrCharacterRagdoll>()) r->ActivateRagdoll();
}

void EnemyBodyLink::PushRagdoll(GameObject& go, const Vec3& position, const Vec3& force, GameObject* target) {
    if (auto* r = go.GetComponent<PrCharacterRagdoll>()) r->SetForceToRagdoll(position, force, target);
}

Behaviour* EnemyBodyLink::ArmIK(GameObject& go, bool add) {
    PrCharacterIK* ik = go.GetComponent<PrCharacterIK>();
    if (!ik && add) ik = go.AddComponent<PrCharacterIK>();
    return ik;
}

// The caller holds the IK as a plain Behaviour, so the cast checks its type; any other behaviour
// is left alone.
void EnemyBodyLink::SetArmIKActive(Behaviour& ik, bool active) {
    if (auto* c = dynamic_cast<PrCharacterIK*>(&ik)) c->ikActive = active;
}

bool EnemyBodyLink::ArmIKActive(const Behaviour& ik) {
    auto* c = dynamic_cast<const PrCharacterIK*>(&ik);
    return c && c->ikActive;
}

void EnemyBodyLink::SetLeftHandTarget(Behaviour& ik, GameObject* target) {
    if (auto* c = dynamic_cast<PrCharacterIK*>(&ik)) c->leftHandTarget = target;
}

}  // namespace rescate
