/*
 * Gives the advert behaviours one way to the SDK, the saved no-banner flag, the player and the
 * scene's interstitial. Scene targets are looked up again on each call and not kept, so a call
 * that finds no target does nothing. Effects on the player go out as messages, which keeps the
 * character's classes out of this code.
 */
#include "ads/AdPlacement.h"

#include "ads/adCargaInterestitial.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

namespace rescate::adplace {

namespace {
const Name kSetHealth{"SetHealth"};
const Name kDie{"Die"};
const Name kPlayer{"Player"};
}  // namespace

ads::AdsSdk& Sdk(Behaviour& placement) { return ads::AdsSdk::Of(placement.world()); }

const AdSettings* Init(Behaviour& placement, App app) {
    const AdSettings* s = AdSettings::Find(placement.world());
    if (!s) return nullptr;
    ads::AdsSdk& sdk = Sdk(placement);
    // Tested before Initialize is called below; once the SDK is initialised, later placements
    // leave these values as they are.
    if (!sdk.initialized()) {
        // The first placement of the run sets how the simulated network answers.
        ads::SimulatedNetwork& n = sdk.network();
        n.fillRate = s->fillRate;
        n.latency = s->latency;
        n.videoSeconds = s->videoSeconds;
        n.interstitialCloseAfter = s->interstitialCloseAfter;
    }
    sdk.Initialize(app == App::A ? s->appIdA : s->appIdB);
    return s;
}

bool BannerSuppressed(Behaviour& placement) { return SavedProgress(placement.world()).Get(keys::kNoBanner) != 0; }

void RevivePlayer(Behaviour& placement) {
    // Full health is sent as the number 100.
    if (GameObject* p = placement.world().FindWithTag(kPlayer)) p->SendMessage(kSetHealth, Arg(100));
}

void KillPlayer(Behaviour& placement) {
    if (GameObject* p = placement.world().FindWithTag(kPlayer)) p->SendMessage(kDie, Arg(true));
}

void ShowSceneInterstitial(Behaviour& placement) {
    if (GameObject* go = placement.world().Find("Interestitial"))
        if (auto* i = go->GetComponent<adCargaInterestitial>()) i->ShowInterstitial();
}

}  // namespace rescate::adplace
