#pragma once
// Every weapon template; a weapon's position here is its weapon number everywhere.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrWeaponList : public Asset {
    RESCATE_CLASS(PrWeaponList, Asset)
public:
    std::string objectName = "Weapon List";
    std::vector<Ref<GameObject>> weapons;
};

}  // namespace rescate
