#pragma once
// A weapon, by its number in the weapon list, into the taker's slots.
#include "objectives/PrPickupObject.h"

namespace rescate {

class PrPickupWeapon : public PrPickupObject {
    RESCATE_CLASS(PrPickupWeapon, PrPickupObject)
public:
    enum class Weapons { Pistol = 0, Rifle = 1, Shotgun = 2, RocketLauncher = 3, Melee = 4, Laser = 5, FireThrower = 6, IceThrower = 7 };
    Weapons WeaponType = Weapons::Pistol;

    void SetName() override;
    void PickupObjectNow(int ActiveWeapon) override;
};

}  // namespace rescate
