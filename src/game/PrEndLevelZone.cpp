/*
 * Turns a player's stay in the trigger into a message to the objects above, carrying the player's
 * number; colliders with other tags are ignored.
 */
#include "game/PrEndLevelZone.h"

#include "character/PrTopDownCharController.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(PrEndLevelZone) {
    r.field("areaMesh", &PrEndLevelZone::areaMesh).field("textMesh", &PrEndLevelZone::textMesh);
}

void PrEndLevelZone::OnTriggerStay(Collider& other) { ObjectStaying(other.gameObject()); }

void PrEndLevelZone::ObjectStaying(GameObject& other) {
    if (!other.CompareTag(tags::Player)) return;
    Log::Info("entering End Zone");
    // A player collider without a character controller names nobody.
    PrTopDownCharController* ctrl = other.GetComponentInParent<PrTopDownCharController>();
    if (!ctrl) return;
    // Sent again on every step of the stay, so the receiver has to accept repeats. PrGameSetup
    // numbers players from 1.
    gameObject().SendMessageUpwards(msg::PlayerReachedEndZone, ctrl->playerNmb);
}

}  // namespace rescate
