/*
 * Switches the linked button off in Awake and on again when activaRewarded arrives; with no button
 * linked, both do nothing.
 */
#include "ads/EscondeRwwarded.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(EscondeRwwarded) {
    r.field("RewardedBUtton", &EscondeRwwarded::RewardedBUtton).message<&EscondeRwwarded::activaRewarded>("activaRewarded");
}

void EscondeRwwarded::Awake() {
    if (GameObject* b = RewardedBUtton.get()) b->SetActive(false);
}

void EscondeRwwarded::activaRewarded() {
    if (GameObject* b = RewardedBUtton.get()) b->SetActive(true);
}

}  // namespace rescate
