#pragma once
// Keeps a rewarded-video button hidden until something offers it.
#include "platform/core/Behaviour.h"

namespace rescate {

class EscondeRwwarded : public Behaviour {
    RESCATE_CLASS(EscondeRwwarded, Behaviour)
public:
    Ref<GameObject> RewardedBUtton;
    void Awake() override;
    void activaRewarded();
};

}  // namespace rescate
