#pragma once
// What every placement does first: initialise the SDK with its application identifier, the
// simulated network taking its behaviour from the advert settings the first time.
#include <string>

#include "ads/AdSettings.h"
#include "platform/ads/AdsSdk.h"

namespace rescate {

class Behaviour;
class GameObject;

namespace adplace {

enum class App { A, B };

// Null when there are no advert settings: the placement then stays idle.
const AdSettings* Init(Behaviour& placement, App app);
ads::AdsSdk& Sdk(Behaviour& placement);
// The saved no-banner flag: the bottom banner stays hidden while it is 1.
bool BannerSuppressed(Behaviour& placement);
// The player's inventory gets full health back (answered by the character's inventory).
void RevivePlayer(Behaviour& placement);
// The player's inventory dies as from temperature.
void KillPlayer(Behaviour& placement);
// The interstitial on the scene object named "Interestitial", if any.
void ShowSceneInterstitial(Behaviour& placement);

}  // namespace adplace
}  // namespace rescate
