/*
 * Drives the visible side of damage on effect objects that already exist and on the body's
 * renderers. A killing blow first goes through KillingBlow, which frees the splat and may set
 * explosiveDeath; PlayDeath then reads that flag to pick the death. Temperature and flash are
 * pushed into material properties from the values passed in, so nothing here fades by itself.
 * Empty handles are skipped, so a body may lack some of the effects.
 */
#include "weapons/DamageLooks.h"

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/Vitals.h"

namespace rescate {

namespace {
const Name kSplat{"Splat"};
const Name kDamageFX{"_DamageFX"};
const Name kFrozenMix{"_FrozenMix"};
const Name kBurningMix{"_BurningMix"};

void SetFloat(std::span<const Ref<Renderer>> renderers, Name property, float value) {
    for (const Ref<Renderer>& r : renderers)
        if (Renderer* mr = r.get()) mr->SetFloatWherePresent(property, value);
}
}  // namespace

void DamageLooks::Splat(const Vec3& from) const {
    if (GameObject* splat = actualSplatVFX.get()) {
        splat->transform().LookAt(from);
        splat->SendMessage(kSplat);
    }
}

void DamageLooks::LeaveSplat() const {
    if (GameObject* splat = actualSplatVFX.get()) splat->transform().SetParent(nullptr, true);
}

void DamageLooks::KillingBlow(int damage) {
    LeaveSplat();
    // The threshold is inclusive: with 50, a blow of 50 sets the flag and 49 leaves it as it was.
    // Nothing here clears it again.
    if (damage >= damageThreshold) explosiveDeath = true;
}

void DamageLooks::PlayDeath(World& world, GameObject& body, const Vec3& from, bool quiet, float groundHeight,
                            std::vector<ParticleSystem*>& scratch) const {
    Transform& t = body.transform();
    // Without an explosive effect object the flag alone is not enough, and the ordinary death
    // below is tried. `quiet` mutes only that ordinary one.
    if (explosiveDeath && actualExplosiveDeathVFX) {
        GameObject& fx = *actualExplosiveDeathVFX;
        fx.transform().SetPositionAndRotation(t.position(), t.rotation());
        fx.SetActive(true);
        // The force starts 1.5 above the given point: from (2, 0, 3) it is (2, 1.5, 3).
        fx.SendMessage(msg::SetExplosiveForce, from + Vec3(0, 1.5f, 0));
        world.Destroy(&body);
    } else if (deathVFX && actualDeathVFX && !quiet) {
        Transform& fx = actualDeathVFX->transform();
        const Vec3 p = t.position();
        // The turn is made at height 0 so that a ground-level `from` gives a level heading; the
        // effect is lifted to groundHeight only afterwards, which leaves its rotation alone.
        fx.SetPosition(Vec3(p.x, 0, p.z));
        fx.LookAt(from);
        fx.SetPosition(Vec3(p.x, groundHeight, p.z));
        actualDeathVFX->SetActive(true);
        scratch.clear();
        actualDeathVFX->GetComponentsInChildren(scratch);
        for (ParticleSystem* ps : scratch) ps->Play(false);
    }
}

void DamageLooks::ShowTemperature(std::span<const Ref<Renderer>> renderers, const Vitals& vitals) const {
    SetFloat(renderers, kFrozenMix, vitals.FrozenMix());
    SetFloat(renderers, kBurningMix, vitals.BurningMix());
    // A temperature of exactly 1 is neutral and hides both effects.
    if (GameObject* f = actualFrozenVFX.get()) f->SetActive(vitals.temperature < 1.0f);
    if (GameObject* b = actualBurningVFX.get()) b->SetActive(vitals.temperature > 1.0f);
}

// With a hold of 2, strengths 1 and 0.5 both show 1, while 0.25 shows 0.5.
float DamageLooks::FlashShown(float strength) { return math::Clamp01(strength * kFlashHold); }

void DamageLooks::ShowFlash(std::span<const Ref<Renderer>> renderers, float strength) {
    SetFloat(renderers, kDamageFX, FlashShown(strength));
}

GameObject& DamageLooks::BloodParent(World& world) {
    if (GameObject* p = world.Find(names::VFXBloodParent)) return *p;
    return *world.CreateObject(names::VFXBloodParent);
}

GameObject* DamageLooks::Spawn(World& world, const Ref<GameObject>& tmpl, const Vec3& position, const Quat& rotation,
                               Transform* parent, bool hidden) {
    if (!tmpl) return nullptr;
    GameObject* fx = world.Instantiate(*tmpl, position, rotation, parent);
    if (hidden) fx->SetActive(false);
    return fx;
}

}  // namespace rescate
