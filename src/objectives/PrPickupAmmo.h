#pragma once
// Ammunition for the weapon in the taker's active slot: its clips become the full
// clips divided by `LoadType`, its magazine full.
#include "objectives/PrPickupObject.h"

namespace rescate {

class PrPickupAmmo : public PrPickupObject {
    RESCATE_CLASS(PrPickupAmmo, PrPickupObject)
public:
    enum class Ammo { Small = 4, Medium = 2, Full = 1 };  // the divisor of the clips
    Ammo LoadType = Ammo::Full;

    void SetName() override;
    void PickupObjectNow(int ActiveWeapon) override;
};

}  // namespace rescate
