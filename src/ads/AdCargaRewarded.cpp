/*
 * Plays the app's rewarded video and turns its outcome into a game effect. Awake initialises the
 * SDK, adds the reward and close handlers and requests a load; a later show message plays the
 * video if it is loaded. Both handlers end in virtual methods, so the subclasses replace the
 * revive and the close reaction while loading and showing stay common. rewardedThisShow_ joins the
 * two: the reward sets it, and the close reads it to tell a paid video from an abandoned one.
 */
#include "ads/AdCargaRewarded.h"

#include "ads/AdMobileBanner.h"
#include "ads/AdPlacement.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(AdCargaRewarded) {
    r.message<&AdCargaRewarded::RequestRewardBasedVideo>("RequestRewardBasedVideo")
        .message<&AdCargaRewarded::ShowRewardBasedVideo>("ShowRewardBasedVideo");
}

RESCATE_REFLECT(AdCargaRewardedCaon) { r.field("conseguido", &AdCargaRewardedCaon::conseguido); }

RESCATE_REFLECT(AdCargaRewardedMask) { r.field("BotonQuitar", &AdCargaRewardedMask::BotonQuitar); }

void AdCargaRewarded::Awake() {
    if (!adplace::Init(*this, adplace::App::A)) return;
    rewardBasedVideo = &adplace::Sdk(*this).rewardedVideo();
    rewardBasedVideo->AddRewardedHandler(*this, [this](const std::string&, double) {
        rewardedThisShow_ = true;
        OnRewarded();
    });
    rewardBasedVideo->AddClosedHandler(*this, [this] {
        OnClosed();
        // Cleared after OnClosed, which still needs it, so that the next show starts as unpaid.
        rewardedThisShow_ = false;
    });
    RequestRewardBasedVideo();
}

void AdCargaRewarded::RequestRewardBasedVideo() {
    const AdSettings* s = AdSettings::Find(world());
    // The pointer stays null when Awake found no settings, so a request sent by message then does
    // nothing.
    if (s && rewardBasedVideo) rewardBasedVideo->LoadAd(Request(), s->rewardedUnit);
}

void AdCargaRewarded::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded())
        rewardBasedVideo->Show();
    else
        Log::Info("Reward based video ad is not ready yet");
}

void AdCargaRewarded::OnRewarded() {
    // Play resumes when the player closes the video, not behind it.
    adplace::RevivePlayer(*this);
    if (GameObject* b = world().Find("ButtonREWARDED")) b->SetActive(false);
}

void AdCargaRewarded::OnClosed() {
    world().time().timeScale = 1;
    // Closing the video after it paid keeps the player alive; closing it early is giving up.
    if (rewardedThisShow_) return;
    adplace::KillPlayer(*this);
    adplace::ShowSceneInterstitial(*this);
}

void AdCargaRewardedCaon::Update() {
    if (!conseguido) return;
    // Reset before acting, so one reward is handled once and not on every frame.
    conseguido = false;
    SavedProgress(world()).Set(keys::kNoBanner, 1);
    if (GameObject* b = world().Find("Banner"))
        if (auto* banner = b->GetComponent<AdMobileBanner>()) banner->HideBanner();
}

void AdCargaRewardedMask::OnRewarded() {
    if (GameObject* b = BotonQuitar.get()) b->SetActive(false);
}

}  // namespace rescate
