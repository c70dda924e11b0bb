/*
 * Exposes the opt-out flag to reflection under the field name "exclude".
 */
#include "platform/navigation/NavMeshStatic.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(NavMeshStatic) { r.field("exclude", &NavMeshStatic::exclude); }

}  // namespace rescate
