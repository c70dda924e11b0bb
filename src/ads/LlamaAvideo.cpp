/*
 * Stops game time when enabled and restarts it on either answer: a revive, or a death followed by
 * the interstitial. Disabling the panel does not by itself restart time.
 */
#include "ads/LlamaAvideo.h"

#include "ads/AdPlacement.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(LlamaAvideo) {
    r.message<&LlamaAvideo::RewvardedVideo>("RewvardedVideo").message<&LlamaAvideo::llamarMuerte>("llamarMuerte");
}

void LlamaAvideo::OnEnable() { world().time().timeScale = 0; }

void LlamaAvideo::RewvardedVideo() {
    adplace::RevivePlayer(*this);
    world().time().timeScale = 1;
}

void LlamaAvideo::llamarMuerte() {
    world().time().timeScale = 1;
    adplace::KillPlayer(*this);
    adplace::ShowSceneInterstitial(*this);
}

}  // namespace rescate
