/*
 * Checks what a finished level pays and which mission comes next. The table tests write keys into
 * an in-memory store, call SavedProgress directly and read the same store back. The LevelReward
 * tests go the longer way: they open small scenes that hold a LoadCharacter, send it messages by
 * name, and look at the saved values and the active scene.
 */
#include <gtest/gtest.h>

#include <optional>

#include "frontend/FrontFixture.h"
#include "frontend/LoadCharacter.h"
#include "frontend/SavedProgress.h"

namespace rescate::test {
namespace {

using nlohmann::json;

// Finishing mission k raises the progress to k + 1 only when it is not already past k: "Mision2"
// at 2 gives 3, at 4 it stays 4. The highest raise is from 5 to 6, as "Mision6" at 6 changes
// nothing.
TEST(MissionReward, Table) {
    struct Case {
        const char* scene;
        std::optional<int> mision, training;  // nullopt: the key is absent
        int misionAfter, trainingAfter;
    } cases[] = {
        {"Mision0", std::nullopt, std::nullopt, 1, 0},  // a first launch: absent keys read 0
        {"Mision0", 0, 0, 1, 0},
        {"Mision0", 1, 0, 1, 0},                        // completed again: progress stays
        {"Mision2", 2, 0, 3, 0},
        {"Mision2", 4, 1, 4, 1},
        {"Mision5", 5, 1, 6, 1},
        {"Training", 3, 0, 3, 1},                       // the training leaves missions alone
        {"Training", 0, 1, 0, 1},
        {"Arena", 2, 0, 2, 0},                          // not a mission: only money and experience
        {"Mision6", 6, 1, 6, 1},
    };
    for (const Case& c : cases) {
        Store s;
        ASSERT_TRUE(s.Open(":memory:"));
        if (c.mision) s.SetInt(keys::kMission, *c.mision);
        if (c.training) s.SetInt(keys::kTraining, *c.training);
        // Money starts at 5 rather than absent, so the 15 below shows that 10 is added to the
        // balance, not written over it.
        s.SetInt(keys::kMoney, 5);
        SavedProgress p(&s);
        p.PayMissionReward(c.scene);
        EXPECT_EQ(s.GetInt(keys::kMission), c.misionAfter) << c.scene;
        EXPECT_EQ(s.GetInt(keys::kTraining), c.trainingAfter) << c.scene;
        EXPECT_EQ(s.GetInt(keys::kExperience), 50) << c.scene;
        EXPECT_EQ(s.GetInt(keys::kMoney), 15) << c.scene;
    }
}

TEST(MissionReward, WithoutAStoreEverythingReadsZero) {
    SavedProgress p(static_cast<Store*>(nullptr));
    p.PayMissionReward("Mision0");
    EXPECT_EQ(p.Get(keys::kExperience), 0);
    EXPECT_FALSE(p.Has(keys::kMoney));
}

TEST(MissionToPlay, ChosenMissionFirstThenProgressNeverPastTheLast) {
    struct Case {
        std::optional<int> chosen;
        // Progress 6 with nothing chosen is brought down to 5. A chosen 0 is a real choice and
        // wins over progress 6; it does not count as unset.
        int mision, expected;
    } cases[] = {{2, 4, 2}, {std::nullopt, 3, 3}, {std::nullopt, 6, 5}, {0, 6, 0}};
    for (const Case& c : cases) {
        Store s;
        ASSERT_TRUE(s.Open(":memory:"));
        s.SetInt(keys::kMission, c.mision);
        if (c.chosen) s.SetInt(keys::kChosenMission, *c.chosen);
        EXPECT_EQ(SavedProgress(&s).MissionToPlay(), c.expected) << c.mision;
    }
}

class LevelReward : public FrontWorld {
protected:
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Mision0", "Training"});
        json level = json::array({{{"name", "Screens"}, {"behaviours", {{{"type", "LoadCharacter"}}}}}});
        Scene("Mision0", level);
        Scene("Training", level);
    }
    void Reward() { world.Find("Screens")->SendMessage(Name("addexperiencie")); }
};

TEST_F(LevelReward, OnePaymentPerVisitOfTheLevel) {
    Open("Mision0");
    EXPECT_TRUE(store.HasKey(keys::kMoney)) << "the front-end actions create the money key";
    Reward();
    Reward();  // a second press on the same screen
    EXPECT_EQ(Saved(keys::kExperience), 50);
    EXPECT_EQ(Saved(keys::kMoney), 10);
    EXPECT_EQ(Saved(keys::kMission), 1);
    // The restart loads the level again, and this new visit is paid too: two visits give 100
    // experience and 20 money, while the mission progress stays at 1.
    world.Find("Screens")->SendMessage(Name("restartScene"));
    Step();
    EXPECT_EQ(world.scenes().loadCount(), 2);
    Reward();  // completed again after a restart
    EXPECT_EQ(Saved(keys::kExperience), 100);
    EXPECT_EQ(Saved(keys::kMoney), 20);
    EXPECT_EQ(Saved(keys::kMission), 1);
}

TEST_F(LevelReward, ActionsToScenesNotBuiltYetSayWhyAndStay) {
    Open("Training");
    world.Find("Screens")->SendMessage(Name("LoadsceneMain"));
    Step();
    EXPECT_EQ(Active(), "Training");
    EXPECT_TRUE(Log::Contains("Scene \"Profersor\" is not in the build list; staying in \"Training\""));
    // The refused request must not block a later one: this scene is in the build list and does
    // load.
    world.Find("Screens")->SendMessage(Name("LoadsceneUno"));
    Step();
    EXPECT_EQ(Active(), "Mision0");
}

}  // namespace
}  // namespace rescate::test
