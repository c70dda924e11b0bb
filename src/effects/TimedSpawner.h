#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

// Instantiates a template every `interval` seconds and destroys each copy after `lifetime`;
// logs a line per spawn so a headless report shows the rhythm.
class TimedSpawner : public Behaviour {
    RESCATE_CLASS(TimedSpawner, Behaviour)
public:
    Ref<GameObject> prefab;
    float interval = 1;  // seconds
    float lifetime = 2;  // seconds
    int spawned = 0;
    void Update() override;

private:
    float timer_ = 0;
};

}  // namespace rescate
