#pragma once
// A coloured key; `Full` is a master key that opens a device of any colour.
#include "objectives/PrPickupObject.h"

namespace rescate {

class PrPickupKey : public PrPickupObject {
    RESCATE_CLASS(PrPickupKey, PrPickupObject)
public:
    enum class Key { Blue = 0, Yellow = 1, Red = 2, Full = 3 };
    Key KeyType = Key::Blue;

    void SetName() override;
    void PickupObjectNow(int ActiveWeapon) override;
};

}  // namespace rescate
