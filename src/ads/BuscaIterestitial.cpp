/*
 * Asks for the scene's interstitial once, when this object starts.
 */
#include "ads/BuscaIterestitial.h"

#include "ads/AdPlacement.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(BuscaIterestitial) {}

void BuscaIterestitial::Start() { adplace::ShowSceneInterstitial(*this); }

}  // namespace rescate
