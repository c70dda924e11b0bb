#pragma once
// The advert identifiers and how the simulated network behaves: data, never code.
#include <string>

#include "platform/core/Asset.h"

namespace rescate {

class World;

class AdSettings : public Asset {
    RESCATE_CLASS(AdSettings, Asset)
public:
    static constexpr const char* kDefaultPath = "settings/AdSettings.json";

    std::string appIdA;            // the rewarded videos, the interstitial, the bottom and small banner
    std::string appIdB;            // the second small banner
    std::string rewardedUnit;
    std::string bannerUnit1;       // the bottom banner and the small banner
    std::string bannerUnit2;       // the second small banner
    std::string interstitialUnit;
    float fillRate = 1;            // [0..1]
    float latency = 0.5f;          // seconds
    float videoSeconds = 5;
    float interstitialCloseAfter = 2;

    // The settings at the default path, or null (with one warning per run) when missing.
    static const AdSettings* Find(World& world);
};

}  // namespace rescate
