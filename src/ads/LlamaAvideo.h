#pragma once
// The revive panel: the game stands still while it is up, until the player revives or gives up.
#include "platform/core/Behaviour.h"

namespace rescate {

class LlamaAvideo : public Behaviour {
    RESCATE_CLASS(LlamaAvideo, Behaviour)
public:
    void OnEnable() override;
    void RewvardedVideo();
    void llamarMuerte();
};

}  // namespace rescate
