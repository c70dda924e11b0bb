/*
 * Requests an interstitial as its object wakes and shows it later, by message or through
 * adplace::ShowSceneInterstitial. A show that comes before loading has finished is logged and
 * dropped, not queued.
 */
#include "ads/adCargaInterestitial.h"

#include "ads/AdPlacement.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(adCargaInterestitial) {
    r.message<&adCargaInterestitial::RequestInterstitial>("RequestInterstitial")
        .message<&adCargaInterestitial::ShowInterstitial>("ShowInterstitial");
}

void adCargaInterestitial::Awake() {
    if (adplace::Init(*this, adplace::App::A)) RequestInterstitial();
}

void adCargaInterestitial::RequestInterstitial() {
    const AdSettings* s = AdSettings::Find(world());
    if (!s) return;
    // Destroys the old advert before the new one is created; the assignment alone would do so only
    // after CreateInterstitial had returned.
    interstitial.reset();
    interstitial = adplace::Sdk(*this).CreateInterstitial(s->interstitialUnit);
    // The callbacks are set before LoadAd so that no answer can come ahead of them. They capture
    // nothing, so they hold no pointer to this object.
    interstitial->onLoaded = [] { Log::Info("HandleInterstitialLoaded event received"); };
    interstitial->onFailedToLoad = [](const std::string& m) {
        Log::Info("HandleInterstitialFailedToLoad event received with message: " + m);
    };
    interstitial->onOpening = [] { Log::Info("HandleInterstitialOpened event received"); };
    interstitial->onClosed = [] { Log::Info("HandleInterstitialClosed event received"); };
    interstitial->onLeftApplication = [] { Log::Info("HandleInterstitialLeftApplication event received"); };
    interstitial->LoadAd(ads::AdRequest::Untagged());
}

void adCargaInterestitial::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded())
        interstitial->Show();
    else
        Log::Info("Interstitial is not ready yet");
}

}  // namespace rescate
