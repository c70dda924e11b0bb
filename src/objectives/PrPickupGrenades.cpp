/*
 * Hands `quantity` grenades to the taker's inventory, then finishes as the base pickup does.
 */
#include "objectives/PrPickupGrenades.h"

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrPickupGrenades) {
    using C = PrPickupGrenades;
    r.field("quantity", &C::quantity);
}

void PrPickupGrenades::SetName() { itemName = "Grenades x" + std::to_string(quantity); }

void PrPickupGrenades::PickupObjectNow(int ActiveWeapon) {
    // Without a taker no grenades are given, but the base step still runs.
    if (PrTopDownCharInventory* inv = Taker()) inv->LoadGrenades(quantity);
    PrPickupObject::PickupObjectNow(ActiveWeapon);
}

}  // namespace rescate
