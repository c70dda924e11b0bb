/*
 * Supplies the default input names, registers the player settings for reflection and checks them
 * after loading. OnLoaded rejects a control map of the wrong length but fills up short player and
 * team arrays, so later indexing stays in range.
 */
#include "records/PrPlayerSettings.h"

#include "platform/core/Reflect.h"

// Listed in the numeric order of MenuGameMode, where Survival is 3 and TowerDefense 4; GameMode
// numbers them differently.
RESCATE_ENUM_NAMES(rescate::MenuGameMode, "SinglePlayer", "Cooperative", "DeathMatch", "Survival", "TowerDefense");

namespace rescate {

// The order must match InputSlot, which indexes this list: Aim is 8 in both. A new action needs an
// entry in each, at the same place.
std::vector<std::string> PrPlayerSettings::DefaultCtrlMap() {
    return {"Horizontal", "Vertical", "LookX", "LookY", "FireTrigger", "Reload", "EquipWeapon", "Sprint", "Aim",
            "ChangeWTrigger", "Roll", "Use", "Crouch", "ChangeWeapon", "Throw", "Fire", "Mouse ScrollWheel"};
}

RESCATE_REFLECT(PrPlayerSettings) {
    using C = PrPlayerSettings;
    r.field("playerName", &C::playerName)
        .field("playerCtrlMap", &C::playerCtrlMap)
        .field("useLives", &C::useLives)
        .field("livesPerPlayer", &C::livesPerPlayer)
        .field("UnselectedTextColor", &C::UnselectedTextColor)
        .field("SelectedTextColor", &C::SelectedTextColor)
        .field("TypeSelected", &C::TypeSelected)
        .field("availableCharacters", &C::availableCharacters)
        .field("selectedCharacters", &C::selectedCharacters)
        .field("playersInGame", &C::playersInGame)
        .field("finalPlayerCount", &C::finalPlayerCount)
        .field("GameType", &C::GameType)
        .field("useSinglePlayerColor", &C::useSinglePlayerColor)
        .field("singlePlayerColor", &C::singlePlayerColor)
        .field("useCoopPlayerColor", &C::useCoopPlayerColor)
        .field("coopPlayerColor", &C::coopPlayerColor)
        .field("playerColor", &C::playerColor)
        .field("teamColor", &C::teamColor)
        .field("AlwaysShowPickups", &C::AlwaysShowPickups)
        .field("ActivePickupColor", &C::ActivePickupColor)
        .field("InactivePickupColor", &C::InactivePickupColor)
        .field("showPickupText", &C::showPickupText)
        .field("PickupTextColor", &C::PickupTextColor);
}

bool PrPlayerSettings::OnLoaded(std::string& error) {
    // Code indexes these by player slot and team; short arrays would read past their end.
    if (playerCtrlMap.size() != kInputNames) {
        error = "field 'playerCtrlMap': expected " + std::to_string(kInputNames) + " input names";
        return false;
    }
    // Added slots are false, so a short list never brings in extra players.
    if (playersInGame.size() < 4) playersInGame.resize(4, false);
    // Only lengthens: two player colours become four, the last two white, and a longer array stays
    // as it is.
    auto pad = [](std::vector<Color>& v, size_t n) {
        if (v.size() < n) v.resize(n, Color::White());
    };
    pad(coopPlayerColor, 4);
    pad(playerColor, 4);
    pad(teamColor, 2);
    // The added entries are empty Refs, meaning no character picked.
    if (selectedCharacters.size() < 4) selectedCharacters.resize(4);
    return true;
}

}  // namespace rescate
