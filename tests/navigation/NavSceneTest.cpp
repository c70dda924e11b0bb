/*
 * Loads small scenes written to a temporary folder and checks what navigation mesh each load
 * leaves behind. The fixture writes the JSON; a test then opens a World on that folder, loads a
 * scene and reads the outcome from NavigationSystem and the captured log. That log outlives the
 * Worlds of a test, so an exact line count covers all its loads so far. The last test takes the
 * disk cache through a miss, a hit, a damaged entry and changed geometry; the cache folder has to
 * be set before the load, because the mesh is built during it.
 */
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
        // The tests count log lines exactly, so lines left by an earlier test would break them.
        Log::ClearCapture();
        root = fs::temp_directory_path() /
               ("rescate-nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short never reached TearDown; its leftover cache would turn an
        // expected build into a cache hit.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        Write("build.json", R"({"scenes": ["Empty", "Bad", "Menu", "Level"]})");
        fs::copy_file(fs::path(RESCATE_SOURCE_DIR) / "assets" / "layers.json", root / "layers.json");
    }
    // Lines of a level that contain `text`.
    static size_t Lines(LogLevel level, const std::string& text) {
        size_t n = 0;
        // The comparison and the search together give a bool, which adds 0 or 1 to the count.
        for (const auto& l : Log::Lines()) n += l.level == level && l.text.find(text) != std::string::npos;
        return n;
    }
    static size_t Errors(const std::string& text) { return Lines(LogLevel::Error, text); }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // World reads it. An existing file is replaced; the folder must already exist.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    fs::path root;
};

TEST_F(NavScene, NoWalkableSurfaceIsOneErrorNamingTheScene) {
    // The navigation block asks for a mesh while the empty object list supplies no geometry.
    Write("scenes/Empty.json", R"({"settings": {"navigation": {"agentRadius": 0.4}}, "objects": []})");
    World world(WorldOptions{root.string(), 1});
    NavigationSystem::Of(world).SetCacheDir((root / "cache").string());
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Empty.json", "Empty"));
    EXPECT_FALSE(NavigationSystem::Of(world).hasMesh());
    EXPECT_EQ(Errors("Scene 'Empty': navigation mesh not built: no walkable surface"), 1u);
    // The total is checked as well, so a second message with other wording would also fail the
    // test.
    EXPECT_EQ(Log::Lines().size(), 1u);
    world.RunFrames(3);  // and nothing breaks without a mesh
}

TEST_F(NavScene, BadNavigationSettingsAreNamed) {
    // A string stands where a number belongs. The scene must still load, and its agent must not
    // add a log line of its own.
    Write("scenes/Bad.json", R"({"settings": {"navigation": {"agentRadius": "wide"}},
        "objects": [{"name": "Enemy", "behaviours": [{"type": "NavMeshAgent", "speed": 2}]}]})");
    World world(WorldOptions{root.string(), 1});
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Bad.json", "Bad"));
    EXPECT_EQ(Errors("Scene 'Bad': navigation settings: 'navigation.agentRadius' must be a number"), 1u);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

TEST_F(NavScene, ScenesWithoutNavigationBuildNothing) {
    // Without a navigation block a missing mesh is no error, unlike in the empty scene above.
    Write("scenes/Menu.json", R"({"objects": [{"name": "Title"}]})");
    World world(WorldOptions{root.string(), 1});
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Menu.json", "Menu"));
    EXPECT_FALSE(NavigationSystem::Of(world).hasMesh());
    EXPECT_TRUE(Log::Lines().empty());
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// A floor, a wall with a gap at its north end, a trigger and a moving crate (neither is
// walkable geometry), and an enemy to walk round the wall.
std::string LevelScene(float wallLength) {
    // The wall's centre moves with its length so that its south end stays at z = -10. Length 16
    // puts the centre at -2 and the north end at 6, leaving a 4 m gap; length 20 puts it at 0 and
    // the wall reaches the floor's edge at 10.
    return R"({"settings": {"navigation": {"agentRadius": 0.5, "agentHeight": 2, "layers": ["Default", "Level"]}},
      "objects": [
        {"name": "Floor", "position": [0, -0.1, 0], "behaviours": [{"type": "BoxCollider", "size": [20, 0.2, 20]}]},
        {"name": "Wall", "position": [0, 1, )" +
           std::to_string(-10 + wallLength / 2) + R"(], "behaviours": [{"type": "BoxCollider", "size": [0.5, 2, )" +
           std::to_string(wallLength) + R"(]}]},
        {"name": "Zone", "position": [5, 1, 0], "behaviours": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]}]},
        {"name": "Crate", "position": [-5, 0.5, 5], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Roof", "layer": "Water", "position": [-5, 2.05, -5], "behaviours": [{"type": "BoxCollider", "size": [2, 0.1, 2]}]},
        {"name": "Enemy", "position": [-5, 0, 0], "behaviours": [{"type": "NavMeshAgent"}]}
      ]})";
}

TEST_F(NavScene, BuiltFromStaticCollidersAtLoadAndCachedForTheNextLoad) {
    Write("scenes/Level.json", LevelScene(16));
    const std::string cache = (root / "cache").string();
    std::vector<Vec3> corners;
    // Each pass has a World of its own, and the cache folder is what the second one finds from the
    // first.
    for (int load = 0; load < 2; ++load) {
        World world(WorldOptions{root.string(), 1});
        NavigationSystem& nav = NavigationSystem::Of(world);
        nav.SetCacheDir(cache);
        ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Level.json", "Level"));
        ASSERT_TRUE(nav.hasMesh()) << nav.lastError();
        EXPECT_EQ(nav.lastBuildFromCache(), load == 1);
        NavPath p = nav.CalculatePath({-5, 0, 0}, {5, 0, 0});
        EXPECT_EQ(p.status, NavPathStatus::Complete);
        // Straight across is 10 m. Hugging the wall's own corners would take about 15.8 m, so
        // passing 16 also shows that the path keeps the agent's radius away from the wall.
        EXPECT_GT(p.Length(), 16.0f);  // round the wall
        if (load == 0) corners = p.corners;
        else EXPECT_EQ(p.corners, corners);
        // The trigger, the crate and the roof on an unlisted layer leave the floor walkable.
        for (Vec3 at : {Vec3(5, 0, 0), Vec3(-5, 0, 5), Vec3(-5, 0, -5)})
            EXPECT_EQ(nav.CalculatePath({-5, 0, 0}, at).status, NavPathStatus::Complete);
        auto* enemy = world.Find("Enemy")->GetComponent<NavMeshAgent>();
        ASSERT_TRUE(enemy->SetDestination({5, 0, 0}));
        world.RunFrames(600);
        EXPECT_LT(enemy->remainingDistance(), 0.1f);
    }
    // Still one entry after two loads: the hit added no second file.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(root / "scenes" / "Level.navmesh"));

    // A damaged entry is ignored and rebuilt; changed geometry is built afresh.
    for (fs::directory_entry e : fs::directory_iterator(cache)) {
        // Opening for both reading and writing keeps the contents; writing alone would empty the
        // file. One byte changes and the length stays, so the damage can't be noticed by size.
        std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('\x7f');
    }
    // Neither pass may use the cache: the first meets the damaged entry for the same geometry, the
    // second has a wall no earlier load had.
    for (float wall : {16.0f, 20.0f}) {  // 20: no gap any more
        Write("scenes/Level.json", LevelScene(wall));
        World world(WorldOptions{root.string(), 1});
        NavigationSystem& nav = NavigationSystem::Of(world);
        nav.SetCacheDir(cache);
        ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Level.json", "Level"));
        EXPECT_FALSE(nav.lastBuildFromCache());
        EXPECT_EQ(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}).status,
                  wall < 20 ? NavPathStatus::Complete : NavPathStatus::Partial);
    }
    // One warning over all four loads: only the damaged entry gives it, not the changed wall.
    EXPECT_EQ(Lines(LogLevel::Warning, "ignoring damaged cache entry"), 1u);
}

}  // namespace
}  // namespace rescate::test
