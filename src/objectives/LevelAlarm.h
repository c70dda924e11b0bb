#pragma once
// An alarm that calls the enemies around it to where the intruder was: raised by a console
// ("RaiseAlarm" as the console's message), by a player walking into its trigger, or, on a
// security camera, by a player seen in the camera's view until the camera is switched off.
// Enemies hear it as a noise, so a patrolling guard comes to look and a fighting one carries on.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrEnemyAI;

class LevelAlarm : public Behaviour {
    RESCATE_CLASS(LevelAlarm, Behaviour)
public:
    float radius = 30;              // metres: enemies farther away do not hear it
    bool tripwire = false;          // a player walking into its trigger raises it
    bool watchForPlayers = false;   // a camera: raises it when a player is in view
    Ref<GameObject> eye;            // where the camera looks from (its forward axis); unset: this object
    float viewDistance = 10;        // metres
    float viewAngle = 35;           // half-angle of the view, degrees
    float rearmTime = 15;           // seconds before it can ring again
    float ringTime = 4;             // seconds the lamp stays lit
    Ref<GameObject> lamp;           // shown while ringing
    bool ringing = false;           // run-time
    float rearmTimer = 0;           // run-time: seconds until it can ring again
    float ringTimer = 0;            // run-time
    int timesRaised = 0;            // run-time

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // At the alarm itself (a console).
    void RaiseAlarm();
    // Calls the enemies within `radius` to `where`; false while it is re-arming.
    bool RaiseAt(const Vec3& where);

private:
    bool SwitchedOff() const;
    GameObject* SeenPlayer();
    float lookTimer_ = 0;
    std::vector<GameObject*> players_;
    std::vector<PrEnemyAI*> enemies_;
};

}  // namespace rescate
