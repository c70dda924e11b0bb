/*
 * Puts a weapon into the taker's inventory by its enum number, and uses the same number to look up
 * its display name.
 */
#include "objectives/PrPickupWeapon.h"

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"

RESCATE_ENUM_NAMES(rescate::PrPickupWeapon::Weapons, "Pistol", "Rifle", "Shotgun", "RocketLauncher", "Melee", "Laser", "FireThrower", "IceThrower");

namespace rescate {

RESCATE_REFLECT(PrPickupWeapon) {
    using C = PrPickupWeapon;
    r.field("WeaponType", &C::WeaponType);
}

void PrPickupWeapon::SetName() {
    const int n = static_cast<int>(WeaponType);
    // When `weaponNames` has no entry for this number, `itemName` keeps its current value. Laser,
    // number 5, needs at least six names.
    if (!weaponNames.empty() && n >= 0 && static_cast<size_t>(n) < weaponNames.size()) itemName = weaponNames[static_cast<size_t>(n)];
}

void PrPickupWeapon::PickupObjectNow(int ActiveWeapon) {
    if (PrTopDownCharInventory* inv = Taker()) inv->PickupWeapon(static_cast<int>(WeaponType));
    PrPickupObject::PickupObjectNow(ActiveWeapon);
}

}  // namespace rescate
