/*
 * Exposes the list's name and its weapon templates to reflection by name.
 */
#include "records/PrWeaponList.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrWeaponList) {
    r.field("objectName", &PrWeaponList::objectName).field("weapons", &PrWeaponList::weapons);
}

}  // namespace rescate
