/*
 * Points the shared purchase code at the entries found under the primary tag.
 */
#include "frontend/ComprarArmaYes.h"

#include "frontend/EquipaArmaPrimaria.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(ComprarArmaYes) {}

Name ComprarArmaYes::EntryTag() const { return EquipaArmaPrimaria::Tag(); }

}  // namespace rescate
