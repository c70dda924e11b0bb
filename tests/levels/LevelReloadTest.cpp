// F9's reload of a level from its source: a broken source says where it is wrong and the
// level being played stays; a sound one replaces the compiled scene and loads it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rescate/LevelReload.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LevelReload, ABrokenSourceIsLoggedWhereItIsWrongAndTheLevelPlaysOn) {
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Sample"));
    world.RunFrames(2);
    const int loads = world.scenes().loadCount();
    const std::string compiled = std::string(RESCATE_BIN_DIR) + "/levels/scenes/Sample.json";
    const std::string before = ReadFile(compiled);
    TempAssets dir;
    dir.Write("Sample.level", "map\n#####\n#1?.#\n#####\nentities\n{}\n");
    Log::ClearCapture();
    EXPECT_EQ(ReloadLevelFromSource(world, dir.root()), LevelReloadResult::Failed);
    EXPECT_EQ(Log::CountContaining(dir.Path("Sample.level") + ":3:3: unknown legend character '?'"), 1);
    world.RunFrames(2);
    EXPECT_EQ(world.scenes().loadCount(), loads);
    EXPECT_NE(world.Find("Game"), nullptr);
    EXPECT_EQ(ReadFile(compiled), before) << "the compiled scene is left alone";

    EXPECT_EQ(ReloadLevelFromSource(world, dir.Path("nowhere")), LevelReloadResult::NoSource);
}

TEST(LevelReload, ASoundSourceReplacesTheCompiledSceneAndLoadsItAgain) {
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Sample"));
    world.RunFrames(2);
    const int loads = world.scenes().loadCount();
    const std::string compiled = std::string(RESCATE_BIN_DIR) + "/levels/scenes/Sample.json";
    const std::string before = ReadFile(compiled);
    // The real source: the same bytes again, so other tests reading the file see no change.
    EXPECT_EQ(ReloadLevelFromSource(world, std::string(RESCATE_SOURCE_DIR) + "/assets/levels"), LevelReloadResult::Reloading);
    world.RunFrames(2);
    EXPECT_EQ(world.scenes().loadCount(), loads + 1);
    EXPECT_EQ(world.scenes().activeSceneName(), "Sample");
    EXPECT_EQ(ReadFile(compiled), before);
}

}  // namespace
}  // namespace rescate::test
