/*
 * Registers the inventory fields that can be reached by name; UsingStamina, the call counters and
 * the recorded arguments are not among them.
 */
#include "support/TestInventory.h"

#include "platform/core/Reflect.h"

namespace rescate::test {

RESCATE_REFLECT(TestInventory) {
    using C = TestInventory;
    r.field("Aiming", &C::Aiming)
        .field("UsingObject", &C::UsingObject)
        .field("ActualStamina", &C::ActualStamina)
        .field("alwaysAim", &C::alwaysAim)
        .field("isDead", &C::isDead)
        .field("team", &C::team)
        .field("HUDDamageFullScreen", &C::HUDDamageFullScreen);
}

}  // namespace rescate::test
