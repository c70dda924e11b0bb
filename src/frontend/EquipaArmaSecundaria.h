#pragma once
// A shop entry that equips its weapon as the shown character's second starting weapon.
#include "frontend/EquipaArma.h"

namespace rescate {

class EquipaArmaSecundaria : public EquipaArma {
    RESCATE_CLASS(EquipaArmaSecundaria, EquipaArma)
public:
    static Name Tag();
    int LoadoutSlot() const override { return 1; }
    Name EntryTag() const override { return Tag(); }
};

}  // namespace rescate
