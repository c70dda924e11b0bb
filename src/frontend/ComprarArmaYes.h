#pragma once
// The "yes" of the primary weapon purchase panel.
#include "frontend/ComprarArma.h"

namespace rescate {

class ComprarArmaYes : public ComprarArma {
    RESCATE_CLASS(ComprarArmaYes, ComprarArma)
public:
    Name EntryTag() const override;
};

}  // namespace rescate
