/*
 * Passes the key's enum number to the taker's inventory, then lets the base class finish the
 * pickup.
 */
#include "objectives/PrPickupKey.h"

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"

RESCATE_ENUM_NAMES(rescate::PrPickupKey::Key, "Blue", "Yellow", "Red", "Full");

namespace rescate {

RESCATE_REFLECT(PrPickupKey) {
    using C = PrPickupKey;
    r.field("KeyType", &C::KeyType);
}

void PrPickupKey::SetName() {
    switch (KeyType) {
        case Key::Blue: itemName = "Blue"; break;
        case Key::Yellow: itemName = "Yellow"; break;
        case Key::Red: itemName = "Red"; break;
        case Key::Full: itemName = "Full"; break;
    }
}

void PrPickupKey::PickupObjectNow(int ActiveWeapon) {
    // The number sent is this enum's own, Blue 0 to Full 3. PrUsableDevice numbers its colours one
    // higher, so the two must not be mixed.
    if (PrTopDownCharInventory* inv = Taker()) inv->PickupKey(static_cast<int>(KeyType));
    PrPickupObject::PickupObjectNow(ActiveWeapon);
}

}  // namespace rescate
