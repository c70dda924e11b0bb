#pragma once
// A shop entry that equips its weapon as the shown character's first starting weapon.
#include "frontend/EquipaArma.h"

namespace rescate {

class EquipaArmaPrimaria : public EquipaArma {
    RESCATE_CLASS(EquipaArmaPrimaria, EquipaArma)
public:
    static Name Tag();
    int LoadoutSlot() const override { return 0; }
    Name EntryTag() const override { return Tag(); }
};

}  // namespace rescate
