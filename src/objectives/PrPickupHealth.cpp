/*
 * Sets the taker's health to its own `maxHealth`, then lets the base class finish the pickup, even
 * when health was already full.
 */
#include "objectives/PrPickupHealth.h"

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrPickupHealth) {}

void PrPickupHealth::SetName() { itemName = "Health Pack"; }

void PrPickupHealth::PickupObjectNow(int ActiveWeapon) {
    if (PrTopDownCharInventory* inv = Taker()) inv->SetHealth(inv->vitals.maxHealth);
    PrPickupObject::PickupObjectNow(ActiveWeapon);
}

}  // namespace rescate
