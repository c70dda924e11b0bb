#pragma once
// A player spawn point with a trigger volume: it knows whether a player stands in it.
#include "platform/core/Behaviour.h"

namespace rescate {

class PrSpawnPoint : public Behaviour {
    RESCATE_CLASS(PrSpawnPoint, Behaviour)
public:
    bool isFull = false;
    Ref<Behaviour> otherCollider;  // the player's collider seen last

    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // Trigger contact with a collider, by what the trigger callbacks see of it.
    void ColliderStaying(Behaviour& collider);
    void ColliderLeft(Behaviour& collider);
};

}  // namespace rescate
