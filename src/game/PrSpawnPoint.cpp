/*
 * Marks the point full on each trigger contact with a player's collider and clears the mark when
 * one leaves, or in Update once the remembered collider is gone.
 */
#include "game/PrSpawnPoint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(PrSpawnPoint) {
    r.field("isFull", &PrSpawnPoint::isFull).field("otherCollider", &PrSpawnPoint::otherCollider);
}

void PrSpawnPoint::Start() {
    // The children are editor markers.
    for (Transform* c : transform().children()) c->gameObject().SetActive(false);
}

void PrSpawnPoint::Update() {
    // A character removed while standing here reports no exit.
    if (isFull && !otherCollider) isFull = false;
}

void PrSpawnPoint::OnTriggerStay(Collider& other) { ColliderStaying(other); }
void PrSpawnPoint::OnTriggerExit(Collider& other) { ColliderLeft(other); }

void PrSpawnPoint::ColliderStaying(Behaviour& collider) {
    if (!collider.gameObject().CompareTag(tags::Player)) return;
    isFull = true;
    // Must be set along with isFull, or the next Update would clear the flag.
    otherCollider = &collider;
}

// With two players inside, one leaving clears the flag until the other's next stay contact.
void PrSpawnPoint::ColliderLeft(Behaviour& collider) {
    if (collider.gameObject().CompareTag(tags::Player)) isFull = false;
}

}  // namespace rescate
