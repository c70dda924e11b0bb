#pragma once
// The interstitial of a scene, on the object named "Interestitial". One request per
// placement: nothing asks for a new one after it is shown.
#include <memory>

#include "platform/ads/AdsSdk.h"
#include "platform/core/Behaviour.h"

namespace rescate {

class adCargaInterestitial : public Behaviour {
    RESCATE_CLASS(adCargaInterestitial, Behaviour)
public:
    std::unique_ptr<ads::InterstitialAd> interstitial;

    void Awake() override;
    void RequestInterstitial();
    void ShowInterstitial();
};

}  // namespace rescate
