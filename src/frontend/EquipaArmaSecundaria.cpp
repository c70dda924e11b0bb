/*
 * Supplies the tag by which secondary entries and their purchase panel search.
 */
#include "frontend/EquipaArmaSecundaria.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(EquipaArmaSecundaria) {}

Name EquipaArmaSecundaria::Tag() {
    static const Name n("Esquipado2");
    return n;
}

}  // namespace rescate
