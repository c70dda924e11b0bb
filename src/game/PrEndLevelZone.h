#pragma once
// A trigger volume under the game controller: a player standing in it reports arrival.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrEndLevelZone : public Behaviour {
    RESCATE_CLASS(PrEndLevelZone, Behaviour)
public:
    Ref<GameObject> areaMesh;  // editor markers
    Ref<GameObject> textMesh;

    void OnTriggerStay(Collider& other) override;
    // Trigger stay with a collider on `other` (every physics step while it stays).
    void ObjectStaying(GameObject& other);
};

}  // namespace rescate
