#pragma once
// How a hurt body looks, for the player and the enemy alike: the effect objects made from its
// templates (frozen, burning, blood splat, death, explosive death) and the material values its
// renderers show (_DamageFX for the flash, _FrozenMix and _BurningMix for the temperature).
#include <span>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class Renderer;
class World;
struct Vitals;

class DamageLooks {
public:
    // The scene's holder of death effects and loose blood, made when missing.
    static GameObject& BloodParent(World& world);
    // An effect object made from `tmpl` (none when it is empty) at that pose under `parent`,
    // hidden until its moment when `hidden`.
    static GameObject* Spawn(World& world, const Ref<GameObject>& tmpl, const Vec3& position, const Quat& rotation,
                             Transform* parent, bool hidden);

    static void ShowFlash(std::span<const Ref<Renderer>> renderers, float strength);
    // The frozen and burning mixes, and the frozen or burning effect shown while it applies.
    static void ShowTemperature(std::span<const Ref<Renderer>> renderers, const Vitals& vitals, GameObject* frozenFX,
                                GameObject* burningFX);
};

}  // namespace rescate
