#include "weapons/DamageLooks.h"

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/Vitals.h"

namespace rescate {

namespace {
const Name kDamageFX{"_DamageFX"};
const Name kFrozenMix{"_FrozenMix"};
const Name kBurningMix{"_BurningMix"};

void SetFloat(std::span<const Ref<Renderer>> renderers, Name property, float value) {
    for (const Ref<Renderer>& r : renderers)
        if (Renderer* mr = r.get()) mr->SetFloatWherePresent(property, value);
}
}  // namespace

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

void DamageLooks::ShowFlash(std::span<const Ref<Renderer>> renderers, float strength) {
    SetFloat(renderers, kDamageFX, strength);
}

void DamageLooks::ShowTemperature(std::span<const Ref<Renderer>> renderers, const Vitals& vitals, GameObject* frozenFX,
                                  GameObject* burningFX) {
    SetFloat(renderers, kFrozenMix, vitals.FrozenMix());
    SetFloat(renderers, kBurningMix, vitals.BurningMix());
    if (frozenFX) frozenFX->SetActive(vitals.temperature < 1.0f);
    if (burningFX) burningFX->SetActive(vitals.temperature > 1.0f);
}

}  // namespace rescate
