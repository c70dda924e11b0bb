/*
 * Runs the survival mode of the game controller through its stages: the initial wait, a wave, the
 * pause between waves and the end of the match. LoadYard writes the wave records, loads a level
 * and hands two spawners to the controller; the tests then advance time and read the controller's
 * counters and the HUD texts. Killing enemies is what moves a wave on, because each death is sent
 * up through the spawner to the controller. Two tests skip the clock and call the controller's
 * methods directly.
 */
#include <gtest/gtest.h>

#include "game/GameLevel.h"
#include "game/PrEnemySpawner.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

const Name kEnemyDead{"EnemyDead"};
using Stage = PrGameSetup::SurvivalStage;

class Survival : public GameSetup {
protected:
    // Three waves of 2, 3 and 1 enemies after 1 s, 2 s apart, from two spawners.
    void LoadYard(int repeatLastWaves = 1) {
        // The records name this template and the setup names the wave files, so all of them are
        // written before Load reads the level.
        files.Write("templates/grunt.json", R"({"name": "Grunt"})");
        // Three different counts let a test tell from the number of enemies which wave is running.
        const int counts[] = {2, 3, 1};
        for (int i = 0; i < 3; ++i)
            files.Write("settings/wave" + std::to_string(i) + ".json",
                        json{{"type", "PrSurvivalWave"},
                             {"Enemies", {"@templates/grunt.json"}},
                             {"enemiesCount", counts[i]},
                             {"timeBetweenSpawn", {0.2, 0.4}}}
                            .dump());
        files.Write("settings/waves.json", json{{"type", "PrSurvivalWavesSetup"},
                                                {"initialTimer", 1},
                                                {"timeBetweenWaves", 2},
                                                {"repeatLastWaves", repeatLastWaves},
                                                {"waves", {"settings/wave0.json", "settings/wave1.json", "settings/wave2.json"}}}
                                               .dump());
        // MaxCount is far above the 6 enemies of all three waves, so a spawner's own total does
        // not get in the way.
        auto spawner = [](const char* name, double x) {
            return json{{"name", name},
                        {"position", {x, 0, 0}},
                        {"behaviours", {{{"type", "PrEnemySpawner"}, {"Enemy", {"@templates/grunt.json"}}, {"MaxCount", 50}}}}};
        };
        auto text = [](const char* name) { return json{{"name", name}, {"behaviours", {{{"type", "Text"}}}}}; };
        Load({.mode = "Survival",
              .players = 1,
              .game = {{"survivalSetup", "settings/waves.json"},
                       {"enemySpawners", {"North:PrEnemySpawner", "South:PrEnemySpawner"}},
                       {"HUDSurvivalTimer", "Timer"},
                       {"HUDSurvivalActualWave", "Wave"}},
              .objects = {spawner("North", 0), spawner("South", 20), text("Timer"), text("Wave"),
                          {{"name", "Stray"}}}});
    }
    std::string Shown(const char* path) { return world.Find(path)->GetComponent<ui::Text>()->text; }
    // Every enemy the waves made, below the spawners below the controller.
    std::vector<GameObject*> Made() {
        // Gathers from both spawners, so a test need not know which of them made an enemy.
        std::vector<GameObject*> out;
        for (const Ref<PrEnemySpawner>& s : setup->enemySpawners)
            for (Transform* c : s->EnemyParent->transform().children()) out.push_back(&c->gameObject());
        return out;
    }
    void KillAll() {
        // Made returns a separate list, so destroying enemies does not disturb this loop.
        for (GameObject* e : Made()) {
            e->SendMessageUpwards(kEnemyDead);
            world.Destroy(e);
        }
        // Gives the controller a frame to act on the deaths before the caller looks at its stage.
        Step();
    }
    // Adding a half rounds to the nearest frame where the cast alone would cut off: 0.9 s is 54
    // frames.
    void RunFor(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }
};

}  // namespace

TEST_F(Survival, AWaveEndsWhenItsEnemiesAreDeadAndTheNextStartsAfterTheWait) {
    LoadYard();
    // The spawners now answer to the controller, their own timers off.
    for (const Ref<PrEnemySpawner>& s : setup->enemySpawners) {
        EXPECT_EQ(s->transform().parent(), &setup->transform());
        EXPECT_FALSE(s->SpawnerEnabled);
        EXPECT_TRUE(s->SearchPlayerAfterSpawn);
    }
    RunFor(0.9f);
    EXPECT_EQ(setup->survivalStage, Stage::Start);
    EXPECT_EQ(Shown("Wave"), "");
    EXPECT_EQ(Shown("Timer"), "");
    // 0.9 + 0.2 = 1.1 s, just past the initial timer of 1 s.
    RunFor(0.2f);
    EXPECT_EQ(setup->survivalStage, Stage::InWave);
    EXPECT_EQ(Shown("Wave"), "Wave 1");
    EXPECT_EQ(Shown("Timer"), "00:01");
    // At up to 0.4 s between spawns, 2 s leaves room for more than two enemies, so a missing stop
    // would show.
    RunFor(2);
    ASSERT_EQ(Made().size(), 2u);  // the wave's count, no more
    EXPECT_EQ(setup->waveEnemiesSpawned, 2);
    // A death that is not below the controller counts for nothing.
    world.Find("Stray")->SendMessageUpwards(kEnemyDead);
    EXPECT_EQ(setup->waveEnemiesDeath, 0);
    KillAll();
    EXPECT_EQ(setup->survivalStage, Stage::WaitingWave);
    EXPECT_EQ(Shown("Wave"), "");
    RunFor(1.9f);
    EXPECT_EQ(setup->survivalStage, Stage::WaitingWave);
    // The two runs add up to 2.1 s and so enclose the 2 s between waves.
    RunFor(0.2f);
    EXPECT_EQ(setup->survivalStage, Stage::InWave);
    // actualWave is an index from 0, while the HUD counts waves from 1.
    EXPECT_EQ(setup->actualWave, 1);
    EXPECT_EQ(Shown("Wave"), "Wave 2");
    RunFor(2);
    EXPECT_EQ(Made().size(), 3u);  // the second wave is bigger, as its record says
    // The total runs on over the waves: 2 + 3.
    EXPECT_EQ(setup->totalEnemiesSpawned, 5);
}

TEST_F(Survival, PastTheLastWaveTheLastOnesRepeat) {
    struct Case {
        int repeat;
        // Expected wave indexes, one for each call. After index 2 the sequence goes back to 3 -
        // repeat: for 2 that is index 1, giving 1, 2, 1 and so on. A repeat of 7 exceeds the three
        // waves and is expected to act like 1.
        std::vector<int> waves;
    } cases[] = {{1, {0, 1, 2, 2, 2}}, {2, {0, 1, 2, 1, 2, 1}}, {3, {0, 1, 2, 0, 1, 2}}, {7, {0, 1, 2, 2}}};
    for (const Case& c : cases) {
        LoadYard();
        // The record is loaded once for the run; the case sets it directly.
        setup->survivalSetup->repeatLastWaves = c.repeat;
        // Each call moves on by one first, so -1 makes the first call land on wave 0.
        setup->actualWave = -1;
        setup->actualWaveHUD = 0;
        std::vector<int> seen;
        for (size_t i = 0; i < c.waves.size(); ++i) {
            setup->SetSurvivalWave();
            seen.push_back(setup->actualWave);
        }
        EXPECT_EQ(seen, c.waves) << c.repeat;
        // The shown number keeps climbing while the index goes back.
        EXPECT_EQ(setup->actualWaveHUD, static_cast<int>(c.waves.size()));
    }
}

TEST_F(Survival, WithEveryPlayerDownTheMatchEndsAtItsWave) {
    LoadYard();
    RunFor(1.5f);
    // The flag is set before the report; with one player loaded, nobody is left standing.
    Inv(0)->isDead = true;
    setup->PlayerDied(1);
    EXPECT_EQ(setup->survivalStage, Stage::EndedMatch);
    // The log names the wave as the HUD does, from 1; its index is still 0.
    EXPECT_TRUE(Log::Contains("Survival over at wave 1"));
    const float timer = setup->survivalTimer;
    RunFor(5);
    // Five more seconds would move a running timer, so an equal value shows that it has stopped.
    EXPECT_FLOAT_EQ(setup->survivalTimer, timer);
    EXPECT_EQ(setup->actualWaveHUD, 1);
}

TEST_F(Survival, StoppingTheEnemiesStopsTheSpawners) {
    LoadYard();
    // Loading leaves the spawners switched off, so without this the check below would pass even if
    // the call did nothing.
    for (const Ref<PrEnemySpawner>& s : setup->enemySpawners) s->SpawnerEnabled = true;
    setup->CallEnemiesToStop();
    for (const Ref<PrEnemySpawner>& s : setup->enemySpawners) EXPECT_FALSE(s->SpawnerEnabled);
}

}  // namespace rescate::test
