#pragma once
// A trap zone (spikes, fire, acid, a mine): hurts the players and enemies standing in it at a
// fixed interval, may slow them while inside, shows its effect where the damage lands and
// opens or closes its animated part as someone steps in or out. An explosive trap strikes
// everyone inside once and switches itself off.
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrTraps : public Behaviour {
    RESCATE_CLASS(PrTraps, Behaviour)
public:
    enum Traps { AreaDamage = 0, Explosive = 1 };

    Traps TrapType = AreaDamage;
    bool isActive = true;          // reacts to entries and exits
    bool affectPlayers = true;     // objects tagged "Player"
    bool affectEnemys = false;     // objects tagged "Enemy"
    float damageTimer = 0;         // seconds since the last tick
    std::vector<Ref<GameObject>> playerGO;
    std::vector<Ref<GameObject>> enemiesGO;
    bool damageOn = false;
    float movSpeedFactor = 1;      // speed factor of those inside; 1 does not slow
    int damage = 10;               // points per tick
    float damageByNSeconds = 1;    // seconds between ticks
    bool useTargetTransform = false;  // the effect plays on the victim, not at vfxTransform
    Ref<GameObject> vfxTransform;
    Vec3 vfxPosOffset{0};
    Ref<GameObject> vfxPrefab;
    Ref<GameObject> vfxInstance;   // the one effect, reused
    Ref<Animator> Trampa1;         // the animated part

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void ApplyDamage();
    void PlayVFX(GameObject* TargetPos);
    void ApplySpeed(GameObject* target, float speedFactor);
    void activate() { isActive = true; }
    void deactivate() { isActive = false; }

private:
    // Which list an object belongs in, or none when the trap ignores it.
    std::vector<Ref<GameObject>>* ListFor(const GameObject& go);
};

// Cycles a trap door open and closed every four seconds, from its creation on.
class TrapDoorDemo : public Behaviour {
    RESCATE_CLASS(TrapDoorDemo, Behaviour)
public:
    Ref<Animator> TrapDoorAnim;

    void Start() override;
    void OpenCloseTrap();
};

// The same cycle for spikes; it takes its animator at creation and cycles only when
// `cycleOnStart` is set or OpenCloseTrap is called.
class SpikeTrapDemo : public Behaviour {
    RESCATE_CLASS(SpikeTrapDemo, Behaviour)
public:
    Ref<Animator> spikeTrapAnim;
    bool cycleOnStart = false;

    void Start() override;
    void OpenCloseTrap();
};

}  // namespace rescate
