#pragma once
// A health pack: the taker's health back to full.
#include "objectives/PrPickupObject.h"

namespace rescate {

class PrPickupHealth : public PrPickupObject {
    RESCATE_CLASS(PrPickupHealth, PrPickupObject)
public:
    void SetName() override;
    void PickupObjectNow(int ActiveWeapon) override;
};

}  // namespace rescate
