#pragma once
// Test behaviours that record what the engine did to them.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate::test {

// Every callback appends "<object>.<callback>" to one shared journal.
std::vector<std::string>& Journal();

class Probe : public Behaviour {
    RESCATE_CLASS(Probe, Behaviour)
public:
    int hits = 0;
    float speed = 1.5f;
    int lastInt = 0;
    Vec3 lastVec{0};
    int noArgCalls = 0;
    Ref<GameObject> target;
    Ref<Probe> peer;
    std::vector<int> numbers;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void ApplyDamage(int amount) { hits += amount; lastInt = amount; }
    void BulletPos(Vec3 p) { lastVec = p; }
    void EnemyDead() { ++noArgCalls; }

private:
    void Note(const char* what);
};

// Only Update, for dispatch and lifecycle counting without noise.
class Counter : public Behaviour {
    RESCATE_CLASS(Counter, Behaviour)
public:
    int updates = 0;
    int fixedUpdates = 0;
    int value = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void Bump() { ++value; }
};

}  // namespace rescate::test
