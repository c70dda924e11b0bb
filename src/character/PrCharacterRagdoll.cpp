/*
 * Switches a character between an animated body, whose bone bodies are kinematic with colliders
 * off, and a loose one driven by physics. Awake gathers the bones, the held weapon and the
 * particle systems. SetForceToRagdoll releases the body through ActivateRagdoll if it is not loose
 * yet, then pushes one bone and the weapon. Update counts the loose time and ends it through
 * DeactivateRagdoll. These steps share ragdollBones, weaponObject and the active flag, so the
 * bones have to be gathered before a force arrives.
 */
#include "character/PrCharacterRagdoll.h"

#include "effects/PrDestroyTimer.h"
#include "platform/animation/Animator.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/PrWeapon.h"

namespace rescate {

RESCATE_REFLECT(PrCharacterRagdoll) {
    using C = PrCharacterRagdoll;
    r.field("ragdollBones", &C::ragdollBones)
        .field("DeactivateAtStart", &C::DeactivateAtStart)
        .field("weaponObject", &C::weaponObject)
        .field("VFXParticles", &C::VFXParticles)
        .field("active", &C::active)
        .field("ragdollTimer", &C::ragdollTimer)
        .field("activeRagdollTimer", &C::activeRagdollTimer)
        .message<&C::SetExplosiveForce>("SetExplosiveForce");
}

namespace {
// A name that gives a negative number leaves the object on the layer it has.
void SetLayerByName(GameObject& go, const char* layer) {
    int l = go.world().assets().LayerFromName(layer);
    if (l >= 0) go.SetLayer(l);
}

Collider* ColliderOf(GameObject& go) { return go.GetComponent<Collider>(); }

// The weapon in the hand: active, and not the hidden melee blade. The holstered ones are
// inactive children and stay with the body.
PrWeapon* HeldWeapon(GameObject& character, std::vector<PrWeapon*>& weapons) {
    weapons.clear();
    character.GetComponentsInChildren<PrWeapon>(weapons, false);
    for (PrWeapon* w : weapons)
        if (!w->hiddenWeapon) return w;
    return nullptr;
}
}  // namespace

void PrCharacterRagdoll::Awake() {
    InitializeRagdoll();
    std::vector<ParticleSystem*> ps;
    gameObject().GetComponentsInChildren<ParticleSystem>(ps, true);
    // Particle systems found under the character replace the assigned list. With none found, the
    // assigned list stays.
    if (!ps.empty()) {
        VFXParticles.clear();
        for (ParticleSystem* p : ps) VFXParticles.push_back(p);
    }
}

void PrCharacterRagdoll::InitializeRagdoll() {
    // With no weapon in hand, weaponObject keeps the value it had, which may be one assigned
    // through the reflected field.
    if (PrWeapon* w = HeldWeapon(gameObject(), weapons_)) {
        weaponObject = &w->gameObject();
        SetLayerByName(w->gameObject(), "PlayerCharacter");
    }
    std::vector<Rigidbody*> bodies;
    gameObject().GetComponentsInChildren<Rigidbody>(bodies, true);
    // Sized for every body found, then filled from the front. With 12 bodies of which one is
    // skipped, entries 0 to 10 hold bones and entry 11 stays empty, which is why the loops over
    // ragdollBones test for null.
    ragdollBones.assign(bodies.size(), Ref<GameObject>());
    size_t n = 0;
    for (Rigidbody* b : bodies) {
        // The character's own body is not a bone. The test compares names, so a child object with
        // the same name as the character is left out too.
        if (b->gameObject().name() == gameObject().name()) continue;
        ragdollBones[n++] = &b->gameObject();
        SetLayerByName(b->gameObject(), "DeadCharacter");
    }
    if (DeactivateAtStart) {
        FreezeBones();
        for (auto& bone : ragdollBones)
            if (GameObject* g = bone.get())
                if (CharacterJoint* j = g->GetComponent<CharacterJoint>()) j->enableProjection = true;
        if (GameObject* w = weaponObject.get()) {
            if (Collider* c = ColliderOf(*w)) {
                c->SetEnabled(false);
                c->PrepareShape();
            }
            // Replaces the PlayerCharacter layer given above to a held weapon.
            SetLayerByName(*w, "Weapon");
            // What the weapon falls with at death, made now and switched off until then.
            if (!w->GetComponent<Rigidbody>()) w->AddComponent<Rigidbody>()->SetEnabled(false);
            if (!w->GetComponent<PrDestroyTimer>()) w->AddComponent<PrDestroyTimer>()->SetEnabled(false);
        }
    }
}

// Kinematic bodies ignore forces, so the bones stay where the animation or the last fall put them.
// Preparing and ending a ragdoll both come through here.
void PrCharacterRagdoll::FreezeBones() {
    for (auto& bone : ragdollBones) {
        GameObject* g = bone.get();
        if (!g) continue;
        if (Collider* c = ColliderOf(*g)) {
            c->SetEnabled(false);
            c->PrepareShape();
        }
        if (Rigidbody* b = g->GetComponent<Rigidbody>()) b->SetKinematic(true);
    }
}

void PrCharacterRagdoll::ActivateRagdoll() {
    active = true;
    // The weapon may have changed since the ragdoll was prepared.
    if (PrWeapon* w = HeldWeapon(gameObject(), weapons_)) weaponObject = &w->gameObject();
    // An animator left on would keep writing its pose over the one physics gives the bones.
    if (Animator* a = GetComponent<Animator>()) a->SetEnabled(false);
    for (auto& bone : ragdollBones) {
        GameObject* g = bone.get();
        if (!g) continue;
        if (Collider* c = ColliderOf(*g)) c->SetEnabled(true);
        if (Rigidbody* b = g->GetComponent<Rigidbody>()) b->SetKinematic(false);
    }
    if (GameObject* w = weaponObject.get()) {
        // The weapon keeps its world pose and stops being a child, so a later search for the held
        // weapon no longer finds it. weaponObject still refers to it for the push in
        // SetForceToRagdoll.
        w->transform().SetParent(nullptr, true);
        // A weapon taken up after the preparation may have no body waiting, so it gets one here.
        if (Rigidbody* body = w->GetComponent<Rigidbody>())
            body->SetEnabled(true);
        else
            w->AddComponent<Rigidbody>();
        if (Collider* c = ColliderOf(*w)) c->SetEnabled(true);
    }
}

// The animator stays off, so the body keeps the pose it fell into. Clearing the timer gives a
// later release its full time.
void PrCharacterRagdoll::DeactivateRagdoll() {
    FreezeBones();
    active = false;
    activeRagdollTimer = 0;
}

void PrCharacterRagdoll::SetForceToRagdoll(const Vec3& position, const Vec3& force, GameObject* target) {
    if (!active) ActivateRagdoll();
    GameObject* bone = target;
    if (!bone) {
        // With bones at 250, 7 and 3 from the hit, the first is taken as fallback, then 7 and then
        // 3 replace it.
        float best = 200.0f;
        for (auto& b : ragdollBones) {
            GameObject* g = b.get();
            if (!g) continue;
            if (!bone) bone = g;  // the first bone unless one is nearer than 200 m
            float d = math::Distance(g->transform().position(), position);
            if (d < best) {
                best = d;
                bone = g;
            }
        }
    }
    if (bone)
        if (Rigidbody* body = bone->GetComponent<Rigidbody>()) body->AddForceAtPosition(force, position, ForceMode::Impulse);
    if (GameObject* w = weaponObject.get()) {
        // The weapon gets a tenth of the push: an impulse of 50 on the bone is 5 here.
        if (Rigidbody* body = w->GetComponent<Rigidbody>()) body->AddForceAtPosition(force * 0.1f, position, ForceMode::Impulse);
        if (PrDestroyTimer* timer = w->GetComponent<PrDestroyTimer>())
            timer->SetEnabled(true);
        else
            w->AddComponent<PrDestroyTimer>();
    }
}

void PrCharacterRagdoll::SetExplosiveForce(Vec3 position) {
    InitializeRagdoll();
    for (auto& b : ragdollBones)
        if (GameObject* g = b.get())
            if (Rigidbody* body = g->GetComponent<Rigidbody>())
                body->AddExplosionForce(20.0f, position, 2.0f, 0.25f, ForceMode::Impulse);
    for (auto& p : VFXParticles)
        if (ParticleSystem* ps = p.get()) ps->Play();
}

void PrCharacterRagdoll::Update() {
    if (!active) return;
    // The test comes before the addition. With a limit of 5 and frames of 0.5 s, the tenth frame
    // brings the timer to 5 and the eleventh freezes the bones.
    if (activeRagdollTimer < ragdollTimer)
        activeRagdollTimer += world().time().deltaTime;
    else
        DeactivateRagdoll();
}

}  // namespace rescate
