#pragma once
#include <string>
#include <vector>

namespace rescate {

class PrPlayerSettings;

class PrUtils {
public:
    // Input names of player `playerNmb` (1..4). Players 0 and 1 get the settings' own array;
    // others get the caller's array filled with the base names followed by the number.
    static std::vector<std::string>& SetMultiplayerInputs(int playerNmb, PrPlayerSettings& playerSettings,
                                                          std::vector<std::string>& playerCtrlMap);
    // Seconds as "mm:ss" (minutes grow past two digits: 6000 s is "100:00").
    static std::string floatToTimerString(float seconds);
};

}  // namespace rescate
