#include "objectives/Rehenes.h"

#include "platform/animation/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(Rehenes) { r.field("RehenPillado", &Rehenes::RehenPillado).field("player", &Rehenes::player); }

void Rehenes::Awake() {
    player = FindPlayer();
    if (Animator* a = gameObject().GetComponentInChildren<Animator>(true)) a->speed = world().random().Range(0.7f, 1.7f);
    RehenPillado = false;
}

GameObject* Rehenes::FindPlayer() const {
    if (GameObject* p = world().Find("Player")) return p;
    // Characters spawned by the game controller carry their template's name, not "Player".
    return world().FindWithTag(tags::Player);
}

void Rehenes::Update() {
    if (RehenPillado) {
        // Freed: no longer something to take.
        if (gameObject().CompareTag(tags::Pickup)) gameObject().SetTag(tags::Untagged());
        return;
    }
    // The player is spawned after the level's props wake up.
    if (!player) player = FindPlayer();
    GameObject* p = player.get();
    if (!p) return;
    Vec3 at = p->transform().position();
    at.y = transform().position().y;
    if (math::Distance(at, transform().position()) > 1e-3f) transform().LookAt(at);
}

}  // namespace rescate
