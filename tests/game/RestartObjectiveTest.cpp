// A game over during an objective: the restart resumes at that objective, not the first one.
#include <gtest/gtest.h>

#include "character/PrPlayerInfo.h"
#include "game/GameLevel.h"
#include "objectives/PrObjective.h"
#include "objectives/PrObjectivesManager.h"

namespace rescate::test {
namespace {

// Puts three kill objectives in the level, each with its own spawner. Their order in the manager's
// list gives their numbers: First is 0, Second is 1.
class RestartObjective : public GameSetup {
protected:
    // The player records are static and would reach the next test. This runs before the fixture's
    // world is destroyed.
    void TearDown() override { PrPlayerInfo::Clear(); }
    void LoadObjectives() {
        Level l;
        l.useLives = true;
        json objectives = json::array(), refs = json::array();
        for (const char* n : {"First", "Second", "Third"}) {
            objectives.push_back({{"name", n},
                                  {"behaviours", {{{"type", "PrObjective"}, {"ObjectiveType", "Kill"}}}},
                                  {"children", {{{"name", "Spawner"},
                                                 {"behaviours", {{{"type", "PrEnemySpawner"}, {"MaxCount", 1}, {"SpawnerEnabled", false}}}}}}}});
            objectives.back()["behaviours"][0]["enemySpawners"] = {std::string("Game/") + n + "/Spawner:PrEnemySpawner"};
            refs.push_back(std::string("Game/") + n + ":PrObjective");
        }
        l.gameBehaviours = {{{"type", "PrObjectivesManager"}, {"Objectives", refs}}};
        l.gameChildren = objectives;
        // The record the real character makes at its first level, kept across loads.
        GameObject* record = world.CreateObject(PrPlayerInfo::ObjectName(1));
        world.DontDestroyOnLoad(record);
        // Set before Load, so the level finds the record when it starts.
        PrPlayerInfo::player1 = record->AddComponent<PrPlayerInfo>();
        Load(l);
    }
    // For active objectives: Find gives null for an inactive object, and the result is used
    // unchecked.
    PrObjective* Obj(const char* n) const { return world.Find(std::string("Game/") + n)->GetComponent<PrObjective>(); }
    void Seconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(RestartObjective, TheRestartResumesAtTheObjectiveThatWasRunning) {
    LoadObjectives();
    ASSERT_NE(PrPlayerInfo::player1.get(), nullptr);
    Seconds(3.1f);
    world.Find("Game/First/Spawner")->SendMessageUpwards(Name("EnemyDead"));
    // Gives the manager time to move on from First, just cleared, to Second.
    Seconds(3.1f);
    ASSERT_TRUE(Obj("Second")->objectiveActive);
    setup->GameOver();
    // The game over stores the number of the running objective in the record, which survives the
    // reload and tells the new level where to resume.
    EXPECT_EQ(PrPlayerInfo::player1->lastObjectiveActive, 1);
    setup->RestartFromScreen();
    Step(2);
    // The restart loaded the scene again, so the old controller is gone and has to be looked up
    // anew before use.
    setup = world.Find("Game")->GetComponent<PrGameSetup>();
    Seconds(3.1f);
    EXPECT_FALSE(world.Find("Game/First")) << "inactive: not run again";
    EXPECT_TRUE(Obj("Second")->objectiveActive);
    EXPECT_EQ(setup->objectivesManager->actualObjective, 1);
}

}  // namespace
}  // namespace rescate::test
