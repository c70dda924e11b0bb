#pragma once
// The three uses of the shared rewarded video: the revive (here), turning the banner off
// (AdCargaRewardedCaon) and unlocking the masks button (AdCargaRewardedMask).
#include "platform/ads/AdsSdk.h"
#include "platform/core/Behaviour.h"

namespace rescate {

class AdCargaRewarded : public Behaviour {
    RESCATE_CLASS(AdCargaRewarded, Behaviour)
public:
    ads::RewardedVideo* rewardBasedVideo = nullptr;  // the app's one video

    void Awake() override;
    void RequestRewardBasedVideo();
    void ShowRewardBasedVideo();

protected:
    virtual ads::AdRequest Request() const { return ads::AdRequest::Untagged(); }
    virtual void OnRewarded();
    virtual void OnClosed();

private:
    bool rewardedThisShow_ = false;
};

class AdCargaRewardedCaon : public AdCargaRewarded {
    RESCATE_CLASS(AdCargaRewardedCaon, AdCargaRewarded)
public:
    bool conseguido = false;  // reward earned, not yet acted on
    void Update() override;

protected:
    ads::AdRequest Request() const override { return ads::AdRequest::ChildDirected(false); }
    void OnRewarded() override { conseguido = true; }
    void OnClosed() override { RequestRewardBasedVideo(); }
};

class AdCargaRewardedMask : public AdCargaRewarded {
    RESCATE_CLASS(AdCargaRewardedMask, AdCargaRewarded)
public:
    Ref<GameObject> BotonQuitar;  // hidden once the video is watched

protected:
    void OnRewarded() override;
    void OnClosed() override {}
};

}  // namespace rescate
