/*
 * Presses a player's start button during a running match and checks who may come in and what the
 * match then adjusts: the player count, the team, the split views or the shared camera, and the
 * numbers the input keeps for pads. A table runs this through the modes, with one level per row. A
 * second test covers a joiner whose own spawn point is occupied, then starts a smaller match to
 * see the seats given up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/GameLevel.h"

namespace rescate::test {

TEST_F(GameSetup, AStartPressByAPlayerNotInTheMatchSpawnsThem) {
    struct Case {
        const char* mode;
        int players;
        bool split;
        std::vector<bool> inGame;
        int joiner;  // player index pressing start
        bool joins;
        // The count reaches up to the joiner's slot and is not the number of characters: in the
        // second row index 3 joins two players and the count becomes 4, with slot 2 still empty.
        // TeamDeathMatch counts 4 from the start, so there it does not change.
        int count;   // players in the match afterwards
        int team;    // the joiner's team, 0 where teams are not played
    } cases[] = {
        {"DeathMatch", 2, true, {true, true, false, false}, 2, true, 3, 2},
        {"DeathMatch", 2, true, {true, true, false, false}, 3, true, 4, 3},
        {"TeamDeathMatch", 4, true, {true, true, true, false}, 3, true, 4, 2},
        {"Coop", 1, false, {true, false, false, false}, 1, true, 2, 0},
        {"Survival", 2, false, {true, true, false, false}, 2, true, 3, 0},
        {"SinglePlayer", 1, false, {true, false, false, false}, 1, false, 1, 0},
        {"Coop", 2, false, {true, true, false, false}, 1, false, 2, 0},  // already playing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " player " + std::to_string(c.joiner + 1));
        // Rows repeat player numbers: "Player 2 joins" from the Coop row would otherwise still be
        // in the log when the last row expects it to be absent.
        Log::ClearCapture();
        Load({.mode = c.mode, .players = c.players, .split = c.split, .inGame = c.inGame});
        // May be null. When the press is refused the slot has to stay as it was, either empty or
        // with the same character.
        GameObject* before = Character(c.joiner);
        Press(("Player" + std::to_string(c.joiner + 1) + "Start").c_str());
        EXPECT_EQ(setup->actualPlayerCount, c.count);
        const std::string joined = "Player " + std::to_string(c.joiner + 1) + " joins";
        EXPECT_EQ(Log::Contains(joined), c.joins);
        if (!c.joins) {
            EXPECT_EQ(Character(c.joiner), before);
            continue;
        }
        GameObject* joiner = Character(c.joiner);
        ASSERT_NE(joiner, nullptr);
        EXPECT_EQ(joiner->transform().parent(), &setup->transform());
        EXPECT_EQ(setup->ControllerOf(c.joiner)->playerNmb, c.joiner + 1);
        EXPECT_EQ(joiner->transform().position(), Vec3(c.joiner * 10.0f, 0, 0)) << "their own spawn point was free";
        if (c.team) {
            EXPECT_EQ(Inv(c.joiner)->team, c.team);
        }
        // The seat is also written to the settings record, which outlives the scene.
        EXPECT_TRUE(setup->playersSettings->playersInGame[static_cast<size_t>(c.joiner)]);
        EXPECT_TRUE(Input::Of(world).PlayerInMatch(c.joiner + 1)) << "the input keeps their pad's number";
        if (c.split) {
            // Every view is laid out again for the new count.
            for (int i = 0; i < c.count; ++i) {
                // A slot below the count can be empty, as slot 2 is in the second row.
                if (!Character(i)) continue;
                auto* cam = Character(i)->transform().Find("CamRig/Offset/Camera")->gameObject().GetComponent<Camera>();
                EXPECT_EQ(cam->rect, *PrGameSetup::SplitViewport(c.count, i)) << i;
                EXPECT_EQ(Inv(i)->splitPlayers, c.count) << i;
            }
        } else {
            const auto& followed = setup->playersForCamera;
            EXPECT_NE(std::find(followed.begin(), followed.end(), Ref<GameObject>(joiner)), followed.end())
                << "the shared camera takes them in";
        }
    }
}

TEST_F(GameSetup, AJoinerWhoseSpawnPointIsTakenComesInAtAFreeOne) {
    Load({.mode = "DeathMatch", .players = 2, .inGame = {true, true, false, false}});
    // Player 1 stands on player 3's spawn point.
    world.Find("Spawns/S2")->GetComponent<PrSpawnPoint>()->ColliderStaying(*setup->ControllerOf(0));
    // One frame lets the controller learn that the point is occupied before the start press
    // chooses a place.
    Step();
    Press("Player3Start");
    ASSERT_NE(Character(2), nullptr);
    // Rules out just the occupied point, and leaves open which other one is picked.
    EXPECT_NE(Character(2)->transform().position(), Vec3(20, 0, 0));

    // A new match for one player ends the others' seats, and with them their pads' numbers.
    EXPECT_TRUE(Input::Of(world).PlayerInMatch(3));
    setup->NewMultiplayerMatch(1);
    Step();
    EXPECT_TRUE(Input::Of(world).PlayerInMatch(1));
    EXPECT_FALSE(Input::Of(world).PlayerInMatch(3));
}

}  // namespace rescate::test
