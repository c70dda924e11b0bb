#pragma once
// The "yes" of the secondary weapon purchase panel.
#include "frontend/ComprarArma.h"

namespace rescate {

class ComprarArmaSecYes : public ComprarArma {
    RESCATE_CLASS(ComprarArmaSecYes, ComprarArma)
public:
    Name EntryTag() const override;
};

}  // namespace rescate
