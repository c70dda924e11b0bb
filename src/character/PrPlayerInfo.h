#pragma once
// The record that carries player 1's state from one level to the next and from a failed
// attempt to its restart: health, weapons with their ammunition, grenades, and for the game
// controller the lives left, the objective to resume at and where to stand.
//
// Its life: the first single-player level of a run makes it (the character's start, when none
// exists) on an object kept across scene loads; completing a level saves into it; a game over
// marks it to resume; loading the main menu "Profersor" clears it.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrPlayerInfo : public Behaviour {
    RESCATE_CLASS(PrPlayerInfo, Behaviour)
public:
    // The record of player 1, the one every reader uses; empty while none is kept.
    static Ref<PrPlayerInfo> player1;
    static constexpr const char* kMainMenu = "Profersor";

    int playerNumber = 0;
    bool usingJoystick = false;
    Vec3 lastPlayerPosition{0};
    std::string playerName = "none";
    int lives = 0;
    int health = 100;
    int actualHealth = 100;
    int maxWeaponCount = 2;
    std::vector<int> weapons;       // weapon number of each slot
    std::vector<int> weaponsAmmo;   // bullets in the magazine of each slot's weapon
    std::vector<int> weaponsClips;  // clips of each slot's weapon
    std::vector<Ref<GameObject>> grenadeType;
    int grenades = 0;
    bool loadPrevSettings = false;  // a game over happened: the next start resumes
    int lastObjectiveActive = 0;

    void Update() override;

    // "playerInfo_" followed by the player number: the object that holds the record.
    static std::string ObjectName(int playerNumber) { return "playerInfo_" + std::to_string(playerNumber); }
    // The record of player 1 is forgotten and its object removed.
    static void Clear();
};

}  // namespace rescate
