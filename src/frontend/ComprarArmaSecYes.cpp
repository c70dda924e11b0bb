/*
 * Points the shared purchase code at the entries found under the secondary tag.
 */
#include "frontend/ComprarArmaSecYes.h"

#include "frontend/EquipaArmaSecundaria.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(ComprarArmaSecYes) {}

Name ComprarArmaSecYes::EntryTag() const { return EquipaArmaSecundaria::Tag(); }

}  // namespace rescate
