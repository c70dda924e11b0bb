/*
 * Loads the weapon in the slot it is given, then lets the base class finish the pickup.
 */
#include "objectives/PrPickupAmmo.h"

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"
#include "weapons/PrWeapon.h"

// The position in this list follows the enum value: Full is at 1, Medium at 2, Small at 4.
RESCATE_ENUM_NAMES(rescate::PrPickupAmmo::Ammo, "", "Full", "Medium", "", "Small");

namespace rescate {

RESCATE_REFLECT(PrPickupAmmo) {
    using C = PrPickupAmmo;
    r.field("LoadType", &C::LoadType);
}

void PrPickupAmmo::SetName() {
    switch (LoadType) {
        case Ammo::Small: itemName = "Small Ammo"; break;
        case Ammo::Medium: itemName = "Medium Ammo"; break;
        case Ammo::Full: itemName = "Full Ammo"; break;
    }
}

void PrPickupAmmo::PickupObjectNow(int ActiveWeapon) {
    // A slot out of range, an empty slot or an object without a PrWeapon loads nothing, yet the
    // base step below still runs.
    if (PrTopDownCharInventory* inv = Taker())
        if (ActiveWeapon >= 0 && static_cast<size_t>(ActiveWeapon) < inv->Weapon.size())
            if (GameObject* go = inv->Weapon[static_cast<size_t>(ActiveWeapon)].get())
                if (PrWeapon* w = go->GetComponent<PrWeapon>()) w->LoadAmmo(static_cast<int>(LoadType));
    PrPickupObject::PickupObjectNow(ActiveWeapon);
}

}  // namespace rescate
