/*
 * Loads the input map from the game's assets and checks it in both directions: the names each
 * player needs are present, and the pads, buttons and keys bound to a name belong to that name's
 * player.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace rescate::test {
namespace {

// Every name the game reads exists for each of the four players, and a player's names listen
// only to that player's pad.
TEST(DefaultMap, DefinesEveryPlayersNamesOnTheirOwnPad) {
    const char* names[] = {"Horizontal", "Vertical", "LookX", "LookY", "FireTrigger", "Reload",
                           "EquipWeapon", "Sprint", "Aim", "ChangeWTrigger", "Roll", "Use", "Crouch",
                           "ChangeWeapon", "Throw", "Fire", "Mouse ScrollWheel"};
    Input in;
    ASSERT_TRUE(in.LoadMapFile(std::string(RESCATE_SOURCE_DIR) + "/assets/input.json"));
    for (int p = 1; p <= 4; ++p) {
        // Player 1's names have no number, so player 3 has "Horizontal3" but player 1 plain
        // "Horizontal".
        std::string suffix = p == 1 ? "" : std::to_string(p);
        for (const char* n : names) EXPECT_TRUE(in.HasAxis(Name(n + suffix))) << n << suffix;
        EXPECT_TRUE(in.HasAxis(Name("Player" + std::to_string(p) + "Start")));
    }
    for (const AxisDef& a : in.axes()) {
        std::string n = a.name.str();
        // Works the player out from the name: a last digit is the player, no digit means player 1.
        int player = std::isdigit(static_cast<unsigned char>(n.back())) ? n.back() - '0' : 1;
        // "Player2Start" ends in a letter and would count as player 1; its digit stands at index
        // 6.
        if (n.rfind("Player", 0) == 0) player = n[6] - '0';
        if (n == "Mouse X" || n == "Mouse Y") continue;
        SCOPED_TRACE(n);
        if (a.type == AxisDef::Type::Pad) {
            EXPECT_EQ(a.pad, player);
        }
        for (const InputBinding* b : {&a.positive, &a.negative, &a.altPositive, &a.altNegative}) {
            if (b->type == InputBinding::Type::PadButton) {
                EXPECT_EQ(b->pad, player);
            }
            if (b->type == InputBinding::Type::Key) {
                EXPECT_EQ(player, 1) << "keys and mouse are player 1's";
            }
        }
    }
}

}  // namespace
}  // namespace rescate::test
