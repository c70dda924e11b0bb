#pragma once
// What the designers set once for all players, and what the selection screen hands the level:
// the picked characters, who plays, input names, colours of players, teams and pickups.
#include <string>
#include <vector>

#include "records/GameModes.h"
#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

// Where each action sits in a player's control map (playerCtrlMap, DefaultCtrlMap), for the
// controller, the inventory and the autopilot alike.
struct InputSlot {
    enum : size_t {
        Horizontal, Vertical, LookX, LookY, FireTrigger, Reload, EquipWeapon, Sprint, Aim,
        ChangeWTrigger, Roll, Use, Crouch, ChangeWeapon, Throw, Fire, ScrollWheel,
        Count
    };
};

class PrPlayerSettings : public Asset {
    RESCATE_CLASS(PrPlayerSettings, Asset)
public:
    using GameMode = MenuGameMode;
    static constexpr int kInputNames = static_cast<int>(InputSlot::Count);
    static std::vector<std::string> DefaultCtrlMap();

    std::vector<std::string> playerName{"Player 1", "Player 2", "Player 3", "Player 4"};
    std::vector<std::string> playerCtrlMap = DefaultCtrlMap();
    bool useLives = false;
    int livesPerPlayer = 3;  // negative: unlimited
    Color UnselectedTextColor{0.2f, 0.2f, 0.8f, 1};
    Color SelectedTextColor{0.3f, 0.8f, 0.3f, 1};
    GameMode TypeSelected = GameMode::SinglePlayer;
    std::vector<Ref<GameObject>> availableCharacters;
    std::vector<Ref<GameObject>> selectedCharacters;
    std::vector<bool> playersInGame{true, false, false, false};
    int finalPlayerCount = 0;
    int GameType = 0;
    bool useSinglePlayerColor = false;
    Color singlePlayerColor{0, 0, 0, 0};
    bool useCoopPlayerColor = false;
    std::vector<Color> coopPlayerColor;
    std::vector<Color> playerColor;
    std::vector<Color> teamColor;
    bool AlwaysShowPickups = false;
    Color ActivePickupColor{0.2f, 1, 0.2f, 1};
    Color InactivePickupColor{0.3f, 0.3f, 0.3f, 0.4f};
    bool showPickupText = false;
    Color PickupTextColor{0.2f, 1, 0.2f, 1};

    bool OnLoaded(std::string& error) override;
};

}  // namespace rescate
