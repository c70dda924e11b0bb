#pragma once
// Where the game hears from (usually on the camera). One per world: the last one enabled.
#include "platform/core/Behaviour.h"

namespace rescate {

class AudioListener : public Behaviour {
    RESCATE_CLASS(AudioListener, Behaviour)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rescate
