#include "enemies/EnemyBodyLink.h"

// The body behaviours come with the player's inventory; until they are in the tree an enemy
// simply has no ragdoll or arm IK.
#if __has_include("character/PrCharacterRagdoll.h") && __has_include("character/PrCharacterIK.h")
#define RESCATE_HAS_CHARACTER_BODY 1
#include "character/PrCharacterIK.h"
#include "character/PrCharacterRagdoll.h"
#endif

namespace rescate {

#ifdef RESCATE_HAS_CHARACTER_BODY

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

#else
void EnemyBodyLink::AddRagdoll(GameObject&) {}
void EnemyBodyLink::ActivateRagdoll(GameObject&) {}
void EnemyBodyLink::PushRagdoll(GameObject&, const Vec3&, const Vec3&, GameObject*) {}
Behaviour* EnemyBodyLink::ArmIK(GameObject&, bool) { return nullptr; }
void EnemyBodyLink::SetArmIKActive(Behaviour&, bool) {}
bool EnemyBodyLink::ArmIKActive(const Behaviour&) { return false; }
void EnemyBodyLink::SetLeftHandTarget(Behaviour&, GameObject*) {}
#endif

}  // namespace rescate
