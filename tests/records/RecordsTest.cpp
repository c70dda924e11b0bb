/*
 * Checks the input names given to each player, the timer text and the values that newly created
 * records start with. The records are made through a World's asset database, so each test that
 * needs them builds a World first.
 */
#include <gtest/gtest.h>

#include "records/PrPlayerSettings.h"
#include "records/PrSurvivalWave.h"
#include "records/PrSurvivalWavesSetup.h"
#include "records/PrUtils.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"

namespace rescate::test {
namespace {

TEST(PrUtils, InputNamesPerPlayer) {
    World world;
    auto* settings = world.assets().Create<PrPlayerSettings>("test/players");
    // The array is reused from case to case, so names must be built from the settings each time:
    // player 3 expects "Horizontal3", not "Horizontal23".
    std::vector<std::string> mine(17);
    struct Case {
        int player;
        bool shared;
        const char* horizontal;
        const char* fire;
    } cases[] = {{0, true, "Horizontal", "Fire"},
                 {1, true, "Horizontal", "Fire"},
                 {2, false, "Horizontal2", "Fire2"},
                 {3, false, "Horizontal3", "Fire3"},
                 {4, false, "Horizontal4", "Fire4"}};
    for (const Case& c : cases) {
        std::vector<std::string>& names = PrUtils::SetMultiplayerInputs(c.player, *settings, mine);
        // Compares addresses: players 0 and 1 get the settings' own list, so writing through that
        // reference would change the settings.
        EXPECT_EQ(&names == &settings->playerCtrlMap, c.shared) << c.player;
        EXPECT_EQ(names[0], c.horizontal);
        EXPECT_EQ(names[15], c.fire);
        EXPECT_EQ(names[16], std::string("Mouse ScrollWheel") + (c.shared ? "" : std::to_string(c.player)));
    }
    // A short array of the caller is grown rather than written past its end.
    std::vector<std::string> tiny(2);
    EXPECT_EQ(PrUtils::SetMultiplayerInputs(2, *settings, tiny).size(), 17u);
}

TEST(PrUtils, TimerTexts) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{75.5f, "01:15"}, {3600, "60:00"}, {6000, "100:00"}, {0, "00:00"}, {59.99f, "00:59"}, {-3, "00:00"}};
    // Seconds are cut, not rounded (59.99 gives 00:59), minutes run past 59 without hours, and
    // negative time shows as zero.
    for (const Case& c : cases) EXPECT_EQ(PrUtils::floatToTimerString(c.seconds), c.text) << c.seconds;
}

TEST(Records, InitialValues) {
    World world;
    auto* p = world.assets().Create<PrPlayerSettings>("test/p");
    EXPECT_EQ(p->playerCtrlMap.size(), 17u);
    EXPECT_EQ(p->playerCtrlMap[4], "FireTrigger");
    EXPECT_EQ(p->livesPerPlayer, 3);
    EXPECT_EQ(p->TypeSelected, PrPlayerSettings::GameMode::SinglePlayer);
    auto* wave = world.assets().Create<PrSurvivalWave>("test/w");
    EXPECT_EQ(wave->enemiesCount, 10);
    EXPECT_EQ(wave->timeBetweenSpawn, Vec2(0, 3));
    auto* setup = world.assets().Create<PrSurvivalWavesSetup>("test/s");
    EXPECT_FLOAT_EQ(setup->timeBetweenWaves, 5);
    EXPECT_FLOAT_EQ(setup->initialTimer, 5);
    // The two enums number Survival differently, so a plain cast from one to the other would pick
    // the wrong mode.
    EXPECT_EQ(static_cast<int>(GameMode::Survival), 5);
    EXPECT_EQ(static_cast<int>(MenuGameMode::Survival), 3);
}

}  // namespace
}  // namespace rescate::test
