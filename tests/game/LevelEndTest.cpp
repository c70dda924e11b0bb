// The end of a level with objectives: the end zone waits for them, the level-complete screen's
// next button loads the mode's next level, and a failed important objective is a game over.
#include <gtest/gtest.h>

#include "game/GameLevel.h"
#include "objectives/PrObjectivesManager.h"
#include "platform/ui/Button.h"

namespace rescate::test {
namespace {

// Adds a level-complete screen, a game-over screen and one kill objective to the common level. The
// game controller instantiates a screen from its template when the level ends.
class LevelEnd : public GameSetup {
protected:
    void SetUp() override {
        GameSetup::SetUp();
        // Each %s receives the template's own name, so the buttons of a screen send their calls to
        // that screen. The filled text fits well within the buffer; snprintf would cut a longer
        // one and leave incomplete JSON.
        const char* screen = R"({"name": "%s", "behaviours": [{"type": "PrLevelScreen"}], "children": [
            {"name": "Next", "behaviours": [{"type": "Button", "onClick": [{"target": "%s", "method": "NextLevel"}]}]},
            {"name": "Restart", "behaviours": [{"type": "Button", "onClick": [{"target": "%s", "method": "Restart"}]}]}]})";
        char buf[1024];
        for (const char* n : {"Complete", "Lost"}) {
            std::snprintf(buf, sizeof buf, screen, n, n, n);
            files.Write(std::string("templates/") + n + ".json", buf);
        }
    }
    // One objective: kill the one enemy of a spawner, in `seconds` when timed.
    void LoadWithObjective(float seconds) {
        // Zero seconds switches the time limit off.
        json objective = {{"name", "Go"},
                          {"behaviours", {{{"type", "PrObjective"}, {"ObjectiveType", "Kill"},
                                           {"useTimeLimit", seconds > 0}, {"timeLimit", seconds}}}},
                          {"children", {{{"name", "Spawner"},
                                         {"behaviours", {{{"type", "PrEnemySpawner"}, {"MaxCount", 1}, {"SpawnerEnabled", false}}}}}}}};
        // A reference is a path from the scene's root, then a colon and the behaviour type. Tests
        // report the kill themselves by sending EnemyDead up from this spawner.
        objective["behaviours"][0]["enemySpawners"] = {"Game/Go/Spawner:PrEnemySpawner"};
        Level l;
        l.game = {{"LevelCompleteUI", "@templates/Complete.json"}, {"GameOverUI", "@templates/Lost.json"}};
        l.gameBehaviours = {{{"type", "PrObjectivesManager"}, {"Objectives", {"Game/Go:PrObjective"}}}};
        l.gameChildren = {objective};
        Load(l);
        auto* ls = world.assets().Get<PrLevelSettings>("settings/level.json");
        ls->availableSinglePlayerLevels = {"Arena", "Training"};
        // The settings record outlives the scene, so the index is put back to 0 for each level a
        // test loads. The controller has a field of its own, which is set to match.
        ls->actualLevel = 0;
        setup->actualLevel = 0;
    }
    // Turns seconds into frames at 60 per second. The added half rounds to the nearest frame, so
    // 3.1 gives 186 even if the product falls slightly short.
    void Seconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(LevelEnd, TheEndZoneWaitsForTheObjectivesThenTheNextButtonLoadsTheNextLevel) {
    LoadWithObjective(0);
    auto* zone = world.Find("Game/End")->GetComponent<PrEndLevelZone>();
    Seconds(3.1f);
    zone->ObjectStaying(*Character(0));
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame) << "objectives still running";
    // An instantiated template carries "(Clone)" after its name, so finding that name means the
    // screen is up.
    EXPECT_EQ(world.Find("Complete(Clone)"), nullptr);
    world.Find("Game/Go/Spawner")->SendMessageUpwards(Name("EnemyDead"));
    EXPECT_TRUE(setup->objectivesManager->allObjectivesClear);
    // The same player is reported again: the earlier report, made while the objective was running,
    // must not have used up the arrival.
    zone->ObjectStaying(*Character(0));
    ASSERT_EQ(setup->stage, PrGameSetup::GameStage::levelComplete);
    Step();
    GameObject* next = world.Find("Complete(Clone)/Next");
    ASSERT_NE(next, nullptr);
    next->GetComponent<ui::Button>()->Click();
    // The click asks for the next level, and this frame carries out the load before the scene name
    // is read.
    Step();
    EXPECT_TRUE(Log::Contains("Level Complete - Loading Next Level"));
    EXPECT_EQ(world.scenes().activeSceneName(), "Training");
    EXPECT_EQ(world.assets().Get<PrLevelSettings>("settings/level.json")->actualLevel, 1);
}

TEST_F(LevelEnd, TheNextLevelFollowsThisLevelsPlaceInTheListNotAStaleIndex) {
    // The index a mission left behind must not send a level opened from the menu further on.
    struct Case {
        std::vector<std::string> list;
        bool loads;
        const char* next;
    } cases[] = {
        {{"Mision0", "Arena", "Training"}, true, "Training"},  // stale index 0 names another level
        {{"Mision0", "Mision1"}, false, "Arena"},              // a level outside the list has no next
    };
    for (const Case& c : cases) {
        LoadWithObjective(0);
        // Set after LoadWithObjective, which writes a list of its own.
        world.assets().Get<PrLevelSettings>("settings/level.json")->availableSinglePlayerLevels = c.list;
        EXPECT_EQ(setup->LoadNextLevel(), c.loads) << c.next;
        Step();
        EXPECT_EQ(world.scenes().activeSceneName(), c.next);
    }
}

TEST_F(LevelEnd, AFailedImportantObjectiveIsAGameOverWithItsScreen) {
    LoadWithObjective(5);
    // Allows 3.1 seconds for the objective to get going, as the other test does, and 5.1 for its 5
    // second limit to run out.
    Seconds(3.1f + 5.1f);
    EXPECT_TRUE(Log::Contains("Objective failed Go"));
    EXPECT_TRUE(Log::Contains("You Lose"));
    Step();
    EXPECT_NE(world.Find("Lost(Clone)/Restart"), nullptr);
    // A game over is not a stage of its own; it shows in the log and by its screen.
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
}

}  // namespace
}  // namespace rescate::test
