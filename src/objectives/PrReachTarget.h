#pragma once
// The trigger zone of a reach objective (a player entering completes it) or of a hold-the-zone
// objective (the players must stand in it for the objective's time, in total). Sends
// "ObjComplete" upwards, so it lies below its objective.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrReachTarget : public Behaviour {
    RESCATE_CLASS(PrReachTarget, Behaviour)
public:
    bool isResistZone = false;
    float actualTimer = 0;   // seconds still to hold
    bool countTimer = false; // enough players inside: the timer runs
    int playerCount = 0;     // player colliders inside
    int totalPlayers = 1;
    bool timeReached = false;
    Ref<GameObject> areaMesh, textMesh;
    Ref<GameObject> textInfo;  // a label hidden at creation
    std::string textInfoContent;
    Color color{1, 1, 1, 1};

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace rescate
