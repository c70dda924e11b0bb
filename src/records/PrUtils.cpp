#include "records/PrUtils.h"

#include <cmath>
#include <cstdio>

#include "records/PrPlayerSettings.h"

namespace rescate {

std::vector<std::string>& PrUtils::SetMultiplayerInputs(int playerNmb, PrPlayerSettings& settings,
                                                        std::vector<std::string>& playerCtrlMap) {
    if (playerNmb < 2) return settings.playerCtrlMap;
    // A caller's array shorter than the base names would be written past its end.
    if (playerCtrlMap.size() < settings.playerCtrlMap.size()) playerCtrlMap.resize(settings.playerCtrlMap.size());
    const std::string suffix = std::to_string(playerNmb);
    for (size_t i = 0; i < settings.playerCtrlMap.size(); ++i) playerCtrlMap[i] = settings.playerCtrlMap[i] + suffix;
    return playerCtrlMap;
}

std::string PrUtils::floatToTimerString(float timer) {
    // A countdown that overshoots zero shows 00:00 rather than "-1:-1".
    if (!(timer > 0)) timer = 0;
    int minutes = static_cast<int>(std::floor(timer / 60.0f));
    int seconds = static_cast<int>(std::floor(std::fmod(timer, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

}  // namespace rescate
