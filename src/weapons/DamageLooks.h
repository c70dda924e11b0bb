#pragma once
// How a hurt body looks, for the player and the enemy alike: the effect objects made from its
// templates (frozen, burning, blood splat, death, explosive death), the material values its
// renderers show (_DamageFX for the flash, _FrozenMix and _BurningMix for the temperature) and
// the death it plays. Field names are the ones templates use.
#include <span>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class ParticleSystem;
class Renderer;
class World;
struct Vitals;

struct DamageLooks {
    Ref<GameObject> BurnAndFrozenVFXParent;  // where frozen and burning effects hang; none: the body
    Ref<GameObject> frozenVFX;
    Ref<GameObject> actualFrozenVFX;
    Ref<GameObject> burningVFX;
    Ref<GameObject> actualBurningVFX;
    Ref<GameObject> damageSplatVFX;
    Ref<GameObject> actualSplatVFX;
    Ref<GameObject> deathVFX;            // left on the ground after a death
    Ref<GameObject> actualDeathVFX;
    bool useExplosiveDeath = true;
    bool explosiveDeath = false;         // the killing blow blows the body apart
    int damageThreshold = 50;            // points in one killing blow for an explosive death
    Ref<GameObject> explosiveDeathVFX;
    Ref<GameObject> actualExplosiveDeathVFX;

    // The blood splat turns to where the hit came from and sprays.
    void Splat(const Vec3& from) const;
    // The splat stays where the body falls rather than going with it.
    void LeaveSplat() const;
    // The killing blow: the splat stays and a hard blow makes the death explosive.
    void KillingBlow(int damage);
    // Plays the death of `body` hit from `from` (ground height): an explosive one throws the body's
    // parts and destroys it; otherwise, unless `quiet`, the death effect lies at `groundHeight`
    // turned away from the hit. `scratch` is reused for the effect's particle systems.
    void PlayDeath(World& world, GameObject& body, const Vec3& from, bool quiet, float groundHeight,
                   std::vector<ParticleSystem*>& scratch) const;
    // The frozen and burning mixes, and the frozen or burning effect shown while it applies.
    void ShowTemperature(std::span<const Ref<Renderer>> renderers, const Vitals& vitals) const;
    // The body's tint for a flash of `strength` [0..1]: full white for the first few frames
    // of a hit (strength above 1 / kFlashHold), so a hit reads at a glance, then fading.
    static constexpr float kFlashHold = 2;
    static float FlashShown(float strength);
    static void ShowFlash(std::span<const Ref<Renderer>> renderers, float strength);

    // The scene's holder of death effects and loose blood, made when missing.
    static GameObject& BloodParent(World& world);
    // An effect object made from `tmpl` (none when it is empty) at that pose under `parent`,
    // hidden until its moment when `hidden`.
    static GameObject* Spawn(World& world, const Ref<GameObject>& tmpl, const Vec3& position, const Quat& rotation,
                             Transform* parent, bool hidden);
};

}  // namespace rescate
