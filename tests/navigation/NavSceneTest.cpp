#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"

namespace rescate::test {
namespace {

namespace fs = std::filesystem;

// A scratch asset root and cache folder per test.
class NavScene : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        root = fs::temp_directory_path() /
               ("rescate-nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        Write("build.json", R"({"scenes": ["Empty", "Bad", "Menu", "Level"]})");
    }
    // Error lines that contain `text`.
    static size_t Errors(const std::string& text) {
        size_t n = 0;
        for (const auto& l : Log::Lines()) n += l.level == LogLevel::Error && l.text.find(text) != std::string::npos;
        return n;
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
};

TEST_F(NavScene, NoWalkableSurfaceIsOneErrorNamingTheScene) {
    Write("scenes/Empty.json", R"({"settings": {"navigation": {"agentRadius": 0.4}}, "objects": []})");
    World world(WorldOptions{root.string(), 1});
    NavigationSystem::Of(world).SetCacheDir((root / "cache").string());
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Empty.json", "Empty"));
    EXPECT_FALSE(NavigationSystem::Of(world).hasMesh());
    EXPECT_EQ(Errors("Scene 'Empty': navigation mesh not built: no walkable surface"), 1u);
    EXPECT_EQ(Log::Lines().size(), 1u);
    world.RunFrames(3);  // and nothing breaks without a mesh
}

TEST_F(NavScene, BadNavigationSettingsAreNamed) {
    Write("scenes/Bad.json", R"({"settings": {"navigation": {"agentRadius": "wide"}},
        "objects": [{"name": "Enemy", "behaviours": [{"type": "NavMeshAgent", "speed": 2}]}]})");
    World world(WorldOptions{root.string(), 1});
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Bad.json", "Bad"));
    EXPECT_EQ(Errors("Scene 'Bad': navigation settings: 'navigation.agentRadius' must be a number"), 1u);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

TEST_F(NavScene, ScenesWithoutNavigationBuildNothing) {
    Write("scenes/Menu.json", R"({"objects": [{"name": "Title"}]})");
    World world(WorldOptions{root.string(), 1});
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Menu.json", "Menu"));
    EXPECT_FALSE(NavigationSystem::Of(world).hasMesh());
    EXPECT_TRUE(Log::Lines().empty());
}

}  // namespace
}  // namespace rescate::test
