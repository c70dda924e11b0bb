#pragma once
// Fills the shop buttons with the names, prices and pictures of the first weapons of the list.
#include <vector>

#include "platform/core/Behaviour.h"
#include "records/PrWeaponList.h"

namespace rescate {

class InventarioPanel : public Behaviour {
    RESCATE_CLASS(InventarioPanel, Behaviour)
public:
    static constexpr int kButtons = 8;
    Ref<PrWeaponList> weaponList;
    std::vector<Ref<GameObject>> botones;

    void Awake() override;
};

}  // namespace rescate
