// Every level source loads clean: it compiles, its scene loads, and the first seconds of play
// say no warning and no error (a template or reference that names nothing, a missing piece).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "levels/LevelCompiler.h"
#include "levels/RealAssets.h"
#include "objectives/LevelAlarm.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/TempAssets.h"
#include "enemies/PrEnemyAI.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

// Compiles `source` into a throw-away folder the asset database also reads, loads it and plays
// `seconds`; the log lines above info come back.
std::vector<std::string> LoadAndPlay(World& world, TempAssets& dir, const std::string& source, const std::string& file, float seconds) {
    // `file` need not exist on disk; it names the source in error messages and gives the scene its
    // name.
    levels::CompiledLevel level = levels::CompileLevel(source, file, RealAssets());
    // A failed compile or load comes back as a single line in the same list, so callers have one
    // rule: an empty list means the level is fine.
    if (!level.ok) return {level.error.Text()};
    // "Kinds.level" becomes the scene "Kinds", stored as scenes/Kinds.json.
    const std::string name = std::filesystem::path(file).stem().string();
    dir.Write("scenes/" + name + ".json", level.bytes);
    // The root has to be known to this world's asset database before the load, or the scene just
    // written would not be found.
    world.assets().AddGeneratedRoot(dir.root());
    // Drops whatever compiling logged, so the result covers only loading and play.
    Log::ClearCapture();
    if (!world.scenes().LoadSceneFile("scenes/" + name + ".json", name)) return {world.scenes().lastError()};
    // Counts 60 frames to the second, so 5 seconds run 300 frames. The cast drops any part of a
    // frame.
    world.RunFrames(static_cast<int>(seconds * 60));
    std::vector<std::string> bad;
    for (const LogLine& l : Log::Lines())
        if (l.level != LogLevel::Info) bad.push_back(l.text);
    return bad;
}

// Reads the bytes unchanged, so line endings reach the compiler as they are in the file.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// New .level files in the folder are picked up without an edit here. Only the folder itself is
// searched, not folders inside it.
TEST(LevelLoad, EveryLevelSourceLoadsAndStartsWithoutAWarning) {
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(RESCATE_SOURCE_DIR) + "/assets/levels")) {
        if (entry.path().extension() != ".level") continue;
        ++levels;
        // A new world and folder for each level, so objects or scenes of one cannot affect the
        // next.
        World world;
        TempAssets dir;
        // Each line becomes its own failure and the loop goes on, so one run reports the problems
        // of all levels.
        for (const std::string& line : LoadAndPlay(world, dir, ReadFile(entry.path()), entry.path().string(), 5))
            ADD_FAILURE() << entry.path().filename().string() << ": " << line;
    }
    // Without this the test would pass on a folder that holds no levels.
    EXPECT_GT(levels, 0);
}

// One of every entity kind with its own template, linked as a mission links them.
const std::string kEveryKind = R"(map
####################
#1.....a.....b.....#
#..................#
#..k..h..c..x..y...#
#..................#
#..s..t..f..p..m...#
#...............e..#
#..i..w..q..r..z.d.#
#..................#
####################
entities
{
  "entities": [
    {"name": "Key", "kind": "key", "key": "Red", "at": "k"},
    {"name": "Rehen", "kind": "hostage", "at": "h"},
    {"name": "Bomb", "kind": "destroyable", "what": "explosive", "health": 20, "at": "x"},
    {"name": "Crate", "kind": "destroyable", "what": "crate", "at": "y"},
    {"name": "Board", "kind": "destroyable", "what": "target", "at": "r"},
    {"name": "Cam", "kind": "camera", "alarm": true, "radius": 25, "guards": "Bomb", "at": "c", "facing": "south"},
    {"name": "CamConsole", "kind": "console", "disables": "Cam", "at": [2, 9]},
    {"name": "Siren", "kind": "alarm", "tripwire": [3, 3], "at": "w"},
    {"name": "SirenConsole", "kind": "console", "raises": "Siren", "at": [19, 9]},
    {"name": "Intel", "kind": "search", "at": "s"},
    {"name": "Fire", "kind": "trap", "trap": "fire", "at": "f"},
    {"name": "Spikes", "kind": "trap", "trap": "spikes", "at": "p"},
    {"name": "Mine", "kind": "trap", "trap": "mine", "at": "m"},
    {"name": "Hatch", "kind": "trap", "trap": "trapdoor", "at": "d"},
    {"name": "Gun", "kind": "turret", "at": "t"},
    {"name": "Supplies", "kind": "itemSpawner", "items": ["health", "grenades"], "every": 5, "at": "i"},
    {"name": "Brute", "kind": "enemy", "type": "brute", "at": "b", "route": ["b", "e"], "patrol": "pingpong"},
    {"name": "Cutter", "kind": "enemy", "weapon": "machete", "health": 40, "at": "a"},
    {"name": "Buddy", "kind": "companion", "at": "q"},
    {"name": "Gate", "kind": "enemySpawner", "enemies": ["soldier", "brute"], "total": 2, "alive": 1, "every": 2, "delay": 60, "at": "z"}
  ],
  "objectives": [
    {"kind": "free", "text": "Free the hostage", "targets": ["Rehen"]},
    {"kind": "cameras", "text": "Switch the camera off and blow up its bomb", "targets": ["Cam"]},
    {"kind": "search", "text": "Find the papers", "targets": ["Intel"]},
    {"kind": "kill", "text": "Clear the yard", "targets": ["Brute", "Cutter", "Gate"], "time": 120},
    {"kind": "destroy", "text": "Break the crate", "targets": ["Crate", "Board"]}
  ]
}
)";

// The source links entities by name (console to camera, camera to bomb, objectives to targets), so
// renaming one means changing its users. Places written as numbers are [column, row] counted from
// 1: [2, 9] is the floor tile in the bottom left corner, inside the border wall.
TEST(LevelLoad, EveryEntityKindLoadsWithoutAWarning) {
    World world;
    TempAssets dir;
    for (const std::string& line : LoadAndPlay(world, dir, kEveryKind, "Kinds.level", 2)) ADD_FAILURE() << line;
    GameObject* intel = world.Find("Intel");
    ASSERT_NE(intel, nullptr);
    const Vec3 p = intel->transform().position();
    // The map is 20 by 10 tiles and centred on the origin. Taking off the one-tile border leaves 9
    // units either side in x and 4 in z.
    EXPECT_TRUE(std::fabs(p.x) <= 9 && std::fabs(p.z) <= 4) << "the search target hides inside the level, at " << p.x << ", " << p.z;
    EXPECT_FALSE(world.Find("Bomb")) << "hidden until its camera is off";
}

// The alarm calls the guards within its radius to it; a camera alarm sees a player in its view
// and is quiet once switched off.
TEST(LevelLoad, AlarmsCallTheEnemiesAround) {
    World world;
    TempAssets dir;
    // The siren is at column 7 with radius 12. Near patrols columns 10 to 12, at most 5 columns
    // and 2 rows away; Far patrols columns 25 to 27, at least 18 away. Both have canAttack off, so
    // an alarmed guard does not attack the player during the test.
    const std::string source = R"(map
##############################
#1...........................#
#............................#
#.....a.....c...........g....#
#.........................t..#
##############################
entities
{"entities": [
  {"name": "Siren", "kind": "alarm", "radius": 12, "at": "a"},
  {"name": "Wire", "kind": "alarm", "radius": 5, "tripwire": [2, 2], "at": "t"},
  {"name": "Cam", "kind": "camera", "alarm": true, "radius": 40, "at": "c", "facing": "west"},
  {"name": "Near", "kind": "enemy", "at": [10, 2], "route": [[10, 2], [12, 2]], "overrides": {":PrEnemyAI": {"canAttack": false}}},
  {"name": "Far", "kind": "enemy", "at": "g", "route": ["g", [27, 2]], "overrides": {":PrEnemyAI": {"canAttack": false}}}
]}
)";
    for (const std::string& line : LoadAndPlay(world, dir, source, "Alarm.level", 1)) ADD_FAILURE() << line;
    auto* siren = world.Find("Siren")->GetComponent<LevelAlarm>();
    auto* near = world.Find("Near")->GetComponent<PrEnemyAI>();
    auto* far = world.Find("Far")->GetComponent<PrEnemyAI>();
    ASSERT_TRUE(siren && near && far);
    // Out of the camera's view at the start.
    GameObject* player = world.FindWithTag(tags::Player);
    ASSERT_NE(player, nullptr);
    // The map is 30 by 6 and centred, so column c lies at x = c - 15.5 and row r at z = 3.5 - r.
    // This is column 2, row 2, the spawn tile.
    player->transform().SetPosition(Vec3(-13.5f, 0, 1.5f));
    world.RunFrames(30);
    // Rings the siren directly, without a tripwire or camera, so only the reaction to an alarm is
    // tested here.
    siren->gameObject().SendMessage(Name("RaiseAlarm"));
    EXPECT_EQ(siren->timesRaised, 1);
    // No frame runs between the message and this check, so the timer still holds its full starting
    // value. Running frames first would let it count down.
    EXPECT_FLOAT_EQ(near->actualAlarmedTimer, near->alarmedTimer) << "a guard in the radius comes to look";
    EXPECT_FLOAT_EQ(far->actualAlarmedTimer, 0) << "one beyond it hears nothing";
    EXPECT_TRUE(siren->ringing);
    // Sent again at once, while the alarm is still re-arming, so it must not be counted.
    siren->gameObject().SendMessage(Name("RaiseAlarm"));
    EXPECT_EQ(siren->timesRaised, 1) << "re-arming";
    EXPECT_EQ(siren->lamp->activeSelf(), true);

    // A tripwire rings when a player walks into it, and the siren without one does not.
    auto* wire = world.Find("Wire")->GetComponent<LevelAlarm>();
    ASSERT_NE(wire, nullptr);
    // Far stands within the wire's radius of 5, so the check that Far heard nothing has to come
    // before this step.
    player->transform().SetPosition(world.Find("Wire")->transform().position());
    world.RunFrames(10);
    EXPECT_EQ(wire->timesRaised, 1);
    player->transform().SetPosition(world.Find("Siren")->transform().position());
    // Five seconds standing on the siren do two jobs: they show that it has no tripwire, and they
    // give its ring time to run out.
    world.RunFrames(5 * 60);
    EXPECT_EQ(siren->timesRaised, 1);
    EXPECT_FALSE(siren->ringing) << "the lamp goes out after its ring time";
    player->transform().SetPosition(Vec3(-13.5f, 0, 1.5f));
    world.RunFrames(10);

    auto* cam = world.Find("Cam")->GetComponent<LevelAlarm>();
    ASSERT_NE(cam, nullptr);
    // The wire and the siren have rung by now, and neither may count as a ring of the camera.
    EXPECT_EQ(cam->timesRaised, 0);
    // Two tiles west of the camera, which is at x = -2.5 in the same row.
    player->transform().SetPosition(Vec3(-4.5f, 0, -0.5f));  // in front of the camera, which looks west
    // Its head sweeps round once in 12 s.
    for (int i = 0; i < 13 * 60 && cam->timesRaised == 0; ++i) world.RunFrames(1);
    // The loop stops at the first ring, so the count is exactly 1. Its limit of 780 frames is 13
    // seconds, one more than a full sweep, so a camera that never sees the player fails here
    // instead of hanging.
    EXPECT_EQ(cam->timesRaised, 1);
    world.Find("Cam")->SendMessage(Name("DeactivateCamera"));
    // The player is still in front of the camera, and 16 seconds is longer than a whole sweep, so
    // silence cannot be put down to the head looking elsewhere.
    world.RunFrames(16 * 60);
    EXPECT_EQ(cam->timesRaised, 1) << "switched off, it sees nothing";
}

}  // namespace
}  // namespace rescate::test
