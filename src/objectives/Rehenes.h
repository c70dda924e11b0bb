#pragma once
// A hostage: it keeps turning to face the player until freed. Its object is also a pickup
// named "Rehen...", so taking it frees the hostage (it stays where it is) and counts for a
// collect objective.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class Rehenes : public Behaviour {
    RESCATE_CLASS(Rehenes, Behaviour)
public:
    bool RehenPillado = false;  // freed (set by its pickup)
    Ref<GameObject> player;     // whom it faces

    void Awake() override;
    void Update() override;

private:
    GameObject* FindPlayer() const;
};

}  // namespace rescate
