#pragma once
// Grenades, up to the taker's maximum.
#include "objectives/PrPickupObject.h"

namespace rescate {

class PrPickupGrenades : public PrPickupObject {
    RESCATE_CLASS(PrPickupGrenades, PrPickupObject)
public:
    int quantity = 1;

    void SetName() override;
    void PickupObjectNow(int ActiveWeapon) override;
};

}  // namespace rescate
