/*
 * Registers the advert settings for loading by field name and finds them at their fixed path; the
 * placements take a null result as adverts being off.
 */
#include "ads/AdSettings.h"

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(AdSettings) {
    r.field("appIdA", &AdSettings::appIdA)
        .field("appIdB", &AdSettings::appIdB)
        .field("rewardedUnit", &AdSettings::rewardedUnit)
        .field("bannerUnit1", &AdSettings::bannerUnit1)
        .field("bannerUnit2", &AdSettings::bannerUnit2)
        .field("interstitialUnit", &AdSettings::interstitialUnit)
        .field("fillRate", &AdSettings::fillRate)
        .field("latency", &AdSettings::latency)
        .field("videoSeconds", &AdSettings::videoSeconds)
        .field("interstitialCloseAfter", &AdSettings::interstitialCloseAfter);
}

const AdSettings* AdSettings::Find(World& world) {
    if (!world.assets().Exists(kDefaultPath)) {
        // Static, so it is shared by all calls and worlds in the process: several placements call
        // Find, some more than once, and each call would otherwise repeat the warning.
        static bool warned = false;
        if (!warned) Log::Warn(std::string("Ads are off: no advert settings at ") + kDefaultPath);
        warned = true;
        return nullptr;
    }
    return world.assets().Get<AdSettings>(kDefaultPath);
}

}  // namespace rescate
