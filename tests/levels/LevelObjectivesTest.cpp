// A compiled level's objectives run as the game runs them: the manager on the game
// controller, each objective with what it watches, things that wait for an objective appear
// with it, and the end zone completes the level with its screen once they are all clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/PrGameSetup.h"
#include "levels/LevelCompiler.h"
#include "objectives/PrObjective.h"
#include "objectives/PrObjectivesManager.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/TempAssets.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

// The letters in the map are the places that "at" refers to: k holds the key, a the marker for
// Walk, and the block of four b squares the zone for Hold. The key names Find as its objective,
// which puts it at Game/Find/Key in the loaded scene.
const std::string kLevel = R"(map
############
#1...a.....#
#..........#
#.k....bb..#
#......bb..#
#.........E#
############
entities
{
  "entities": [
    {"name": "Key", "kind": "key", "key": "Blue", "at": "k", "objective": "Find"}
  ],
  "objectives": [
    {"name": "Find", "kind": "collect", "title": "KEY", "text": "Take the key", "targets": ["Key"], "done": "GOT IT"},
    {"name": "Walk", "kind": "reach", "text": "Walk to the marker", "at": "a"},
    {"name": "Hold", "kind": "hold", "text": "Hold the square", "at": "b", "time": 1}
  ]
}
)";

class LevelObjectives : public ::testing::Test {
protected:
    void SetUp() override {
        levels::LevelOptions o;
        o.assetExists = [](const std::string& rel) {
            struct stat st{};
            return stat((std::string(RESCATE_SOURCE_DIR) + "/assets/" + rel).c_str(), &st) == 0;
        };
        levels::CompiledLevel level = levels::CompileLevel(kLevel, "t.level", o);
        ASSERT_TRUE(level.ok) << level.error.Text();
        dir.Write("scenes/T.json", level.bytes);
        world.assets().AddGeneratedRoot(dir.root());
        Log::ClearCapture();
        ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/T.json", "T")) << world.scenes().lastError();
        world.RunFrames(2);
    }
    // Adding a half makes the cast round to the nearest frame at 60 a second: 2.5 s runs 150
    // frames, 3.2 s runs 192.
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    PrObjective* Obj(const std::string& n) { return world.Find("Game/" + n)->GetComponent<PrObjective>(); }
    GameObject* Player() { return world.FindWithTag(tags::Player); }
    // Jumps the player to the object's x and z but keeps the height at 0, so a target raised off
    // the floor doesn't lift the player.
    void MoveTo(const std::string& path) {
        Vec3 p = world.Find(path)->transform().position();
        Player()->transform().SetPosition(Vec3(p.x, 0, p.z));
    }

    // Declared before the world, so it is destroyed after it and outlasts the world that loads
    // from it.
    TempAssets dir;
    World world;
};

TEST_F(LevelObjectives, RunInOrderAndTheEndZoneThenCompletesTheLevel) {
    auto* manager = world.Find("Game")->GetComponent<PrObjectivesManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Objectives.size(), 3u);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(world.Find("Game/Find/Key"), nullptr) << "the key waits for its objective";

    Seconds(3.2f);
    ASSERT_TRUE(Obj("Find")->objectiveActive);
    EXPECT_EQ(Obj("Find")->actorsToPickup, 1);
    GameObject* key = world.Find("Game/Find/Key");
    ASSERT_NE(key, nullptr);
    // Stands in for a real pickup: the message climbs from the key through its parents, and Find
    // is the parent that counts it.
    key->SendMessageUpwards(Name("CollectablePickup"));
    EXPECT_EQ(Log::CountContaining("Objective Complete Find"), 1);

    // Standing at the end zone early changes nothing.
    MoveTo("Game/EndZone");
    Seconds(1);
    auto* setup = world.Find("Game")->GetComponent<PrGameSetup>();
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);

    // Together with the second spent at the end zone, 3.5 s have passed since Find was completed,
    // enough for Walk to become active.
    Seconds(2.5f);
    ASSERT_TRUE(Obj("Walk")->objectiveActive);
    EXPECT_EQ(Obj("Walk")->reachTarget.get(), world.Find("Game/Walk/Target"));
    MoveTo("Game/Walk/Target");
    Seconds(0.5f);
    EXPECT_EQ(Log::CountContaining("Objective Complete Walk"), 1);

    Seconds(3.2f);
    ASSERT_TRUE(Obj("Hold")->objectiveActive);
    MoveTo("Game/Hold/Zone");
    // Hold asks for 1 s in the zone, so 1.5 s leaves half a second to spare.
    Seconds(1.5f);
    EXPECT_EQ(Log::CountContaining("Objective Complete Hold"), 1);
    EXPECT_TRUE(manager->allObjectivesClear);

    // The same move as before, which did nothing while Walk and Hold were open, now completes the
    // level.
    MoveTo("Game/EndZone");
    Seconds(0.5f);
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::levelComplete);
    EXPECT_NE(world.Find("LevelComplete(Clone)"), nullptr) << "the level-complete screen with its reward";
}

}  // namespace
}  // namespace rescate::test
