/*
 * Supplies the tag by which primary entries and their purchase panel search.
 */
#include "frontend/EquipaArmaPrimaria.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(EquipaArmaPrimaria) {}

Name EquipaArmaPrimaria::Tag() {
    static const Name n("Esquipado");
    return n;
}

}  // namespace rescate
