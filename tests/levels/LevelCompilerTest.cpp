// The level compiler: what it refuses (and where it says the fault is), what the compiled
// walls block, and that a source always compiles to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "levels/LevelCompiler.h"
#include "levels/RealAssets.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace rescate::test {
namespace {

using levels::CompileLevel;
using levels::CompiledLevel;

// Two rooms split by a wall with a locked door in it; `a` west of it, `b` east.
const std::string kRooms =
    "map\n"
    "#########\n"
    "#1..#...#\n"
    "#...#...#\n"
    "#...D...#\n"
    "#.a.D.b.#\n"
    "#.c.D...#\n"
    "#...#...#\n"
    "#########\n"
    "entities\n";

// One faulty source with the exact message expected for it. The label `what` appears only in test
// output, to tell which case failed.
struct Broken {
    const char* what;
    std::string source;
    std::string error;
};

// Each message has the form file:line:column: text, and the whole string is compared, so any
// change of wording needs an edit here. The "unknown kind" case spells out the full list of entity
// kinds, so a new kind changes that message too.
TEST(LevelCompiler, BrokenSourcesSayWhatIsWrongAndWhere) {
    // kRooms has a locked door, and a locked door that no device opens is itself an error. Cases
    // about something else add this console so that the compiler gets past the door to the mistake
    // they are meant to show.
    const std::string console = R"({"name": "C", "kind": "console", "opens": "Door1", "at": "c"})";
    const std::vector<Broken> cases = {
        {"unknown legend character", "map\n#####\n#1?.#\n#####\nentities\n{}\n", "t.level:3:3: unknown legend character '?'"},
        {"door with no device", kRooms + "{}\n", "t.level:5:5: door 'Door1' is locked and no device opens it"},
        {"route through a wall", kRooms + "{\"entities\": [" + console +
                                     ",\n {\"name\": \"G\", \"kind\": \"enemy\", \"at\": \"a\", \"route\": [\"a\", [7, 2], [7, 3]]}]}\n",
         "t.level:12:59: the route of 'G' goes through the wall at line 4, column 5 between points 1 and 2"},
        {"loop back through a wall", kRooms + "{\"entities\": [" + console +
                                         ",\n {\"name\": \"G\", \"kind\": \"enemy\", \"at\": \"a\", \"route\": [\"a\", \"b\", [7, 2]]}]}\n",
         "t.level:12:54: the route of 'G' goes through the wall at line 4, column 5 from its last point back to its first"},
        {"objective naming nothing", kRooms + "{\"entities\": [" + console + "],\n \"objectives\": [{\"kind\": \"reach\", \"text\": \"Go\", \"targets\": [\"Nowhere\"]}]}\n",
         "t.level:12:61: objective 1 names 'Nowhere', which is nothing in this level"},
        {"open edge", "map\n#####\n#1...\n#####\nentities\n{}\n", "t.level:3:5: the level is open here: ground beside the map's edge or empty space; close it with '#'"},
        {"short door", "map\n######\n#1.DD#\n######\nentities\n{}\n", "t.level:3:4: a door is a straight run of 3 'D' tiles, this one has 2"},
        {"console asking for the master key", kRooms + "{\"entities\": [{\"name\": \"C\", \"kind\": \"console\", \"opens\": \"Door1\", \"key\": \"Full\", \"at\": \"c\"}]}\n",
         "t.level:11:73: 'key' is Blue, Yellow or Red, got \"Full\""},
        {"console for no door", kRooms + "{\"entities\": [{\"name\": \"C\", \"kind\": \"console\", \"opens\": \"Gate\", \"at\": \"c\"}]}\n",
         "t.level:11:57: console 'C' opens 'Gate', which is no door"},
        {"unknown kind", "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"dragon\", \"at\": \"a\"}]}\n",
         "t.level:6:37: unknown kind 'dragon' (enemy, companion, key, ammo, grenades, health, shotgun, itemSpawner, console, turret, trap, "
         "enemySpawner, hostage, camera, alarm, destroyable, search, prop)"},
        {"mark not on the map", "map\n#####\n#1..#\n#####\nentities\n{\"entities\": [{\"name\": \"K\", \"kind\": \"ammo\", \"at\": \"q\"}]}\n",
         "t.level:6:51: no mark 'q' on the map"},
        {"placed in a wall", "map\n#####\n#1..#\n#####\nentities\n{\"entities\": [{\"name\": \"K\", \"kind\": \"ammo\", \"at\": [1, 1]}]}\n",
         "t.level:6:51: [1, 1] is a wall"},
        {"template leaving the asset folder",
         "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"prop\", \"template\": \"../../etc/passwd\", \"at\": \"a\"}]}\n",
         "t.level:6:57: template '../../etc/passwd' is not a path inside assets/templates"},
        {"template that does not exist",
         "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"enemy\", \"template\": \"enemies/Dragon\", \"at\": \"a\"}]}\n",
         "t.level:6:58: no template 'enemies/Dragon' under assets/templates"},
        {"name given twice", "map\n#####\n#1ab#\n#####\nentities\n{\"entities\": [{\"name\": \"K\", \"kind\": \"ammo\", \"at\": \"a\"},\n {\"name\": \"K\", \"kind\": \"health\", \"at\": \"b\"}]}\n",
         "t.level:7:11: the name 'K' is taken"},
        {"no player spawn", "map\n####\n#..#\n####\nentities\n{}\n", "t.level:2:1: the map has no player spawn '1'"},
        {"bad JSON", "map\n####\n#1.#\n####\nentities\n{\"entities\": [\n  {\"name\": \"K\" \"kind\": \"ammo\"}]}\n",
         "t.level:7:16: expected '}', got '\"'"},
        {"no entity list", "map\n####\n#1.#\n####\n", "t.level:5:1: expected a line 'entities' after the tile rows"},
        {"kill naming a pickup", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"K\", \"kind\": \"ammo\", \"at\": \"b\"}],\n"
                                 " \"objectives\": [{\"kind\": \"kill\", \"text\": \"Go\", \"targets\": [\"K\"]}]}\n",
         "t.level:13:60: objective 1 names 'K', an ammo; kill takes enemies and enemy spawners"},
        {"free naming a door", kRooms + "{\"entities\": [" + console + "],\n \"objectives\": [{\"kind\": \"free\", \"text\": \"Go\", \"targets\": [\"Door1\"]}]}\n",
         "t.level:12:60: objective 1 names 'Door1', a door; free takes hostages"},
        {"hold with no time", kRooms + "{\"entities\": [" + console + "],\n \"objectives\": [{\"kind\": \"hold\", \"text\": \"Stay\", \"at\": \"b\"}]}\n",
         "t.level:12:17: missing 'time': the seconds to hold the zone"},
        {"reach with no place", kRooms + "{\"entities\": [" + console + "],\n \"objectives\": [{\"kind\": \"reach\", \"text\": \"Go\"}]}\n",
         "t.level:12:17: objective 1 (reach) needs either 'at' (a place) or 'targets' (one name)"},
        {"camera guarding nothing", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"Cam\", \"kind\": \"camera\", \"at\": \"b\"}],\n"
                                    " \"objectives\": [{\"kind\": \"cameras\", \"text\": \"Off\", \"targets\": [\"Cam\"]}]}\n",
         "t.level:13:64: objective 1 names camera 'Cam', which guards nothing to destroy once it is off ('guards')"},
        {"camera guarding a pickup", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"Cam\", \"kind\": \"camera\", \"at\": \"b\", \"guards\": \"C\"}]}\n",
         "t.level:12:57: camera 'Cam' guards 'C', which is no destroyable"},
        {"console for no camera", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"C2\", \"kind\": \"console\", \"disables\": \"Door1\", \"at\": \"b\"}]}\n",
         "t.level:12:48: console 'C2' disables 'Door1', which is no camera"},
        {"waiting for no objective", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"K\", \"kind\": \"ammo\", \"at\": \"b\", \"objective\": \"Later\"}]}\n",
         "t.level:12:56: entity 'K' waits for objective 'Later', which is no objective"},
        {"unknown enemy type", "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"enemy\", \"type\": \"dragon\", \"at\": \"a\"}]}\n",
         "t.level:6:54: an enemy type is soldier, brute or pod, got \"dragon\""},
        {"unknown trap", "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"trap\", \"trap\": \"acid\", \"at\": \"a\"}]}\n",
         "t.level:6:53: 'trap' is fire, spikes, mine or trapdoor, got \"acid\""},
        {"item spawner of keys", "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"itemSpawner\", \"items\": [\"key\"], \"at\": \"a\"}]}\n",
         "t.level:6:62: an item spawner makes ammo, grenades, health or shotgun, not \"key\""},
        {"search area that is no mark", "map\n#####\n#1a.#\n#####\nentities\n{\"entities\": [{\"name\": \"X\", \"kind\": \"search\", \"area\": \"q\", \"at\": \"a\"}]}\n",
         "t.level:6:55: no mark 'q' on the map"},
        {"alarm raised by no alarm", kRooms + "{\"entities\": [" + console + ",\n {\"name\": \"C2\", \"kind\": \"console\", \"raises\": \"C\", \"at\": \"b\"}]}\n",
         "t.level:12:46: console 'C2' raises 'C', which is no alarm"},
        {"unknown objective kind", kRooms + "{\"entities\": [" + console + "],\n \"objectives\": [{\"kind\": \"dance\", \"text\": \"Go\"}]}\n",
         "t.level:12:26: objective kind 'dance' is not reach, kill, destroy, collect, hold, free, search or cameras"},
    };
    for (const Broken& b : cases) {
        // The source is passed as text, so "t.level" need not exist; it is only the name that
        // starts each message. The real assets are needed because template names are checked
        // against them.
        CompiledLevel out = CompileLevel(b.source, "t.level", RealAssets());
        // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
        EXPECT_FALSE(out.ok) << b.what;
        EXPECT_EQ(out.error.Text(), b.error) << b.what;
    }
}

// Binary mode keeps line endings as they are, which the byte-for-byte comparison below depends on.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Used both as the path to read and as the file name that compile errors carry.
const std::string kSample = std::string(RESCATE_SOURCE_DIR) + "/assets/levels/Sample.level";

// Compiling twice in one process catches output that depends on state left by the first run or on
// an order that is not fixed. Comparing with the file in the build folder also catches a
// difference between this process and the build, and it fails if that file is older than the
// source or the compiler.
TEST(LevelCompiler, TheSameSourceCompilesToTheSameBytesAsTheBuildMade) {
    const std::string source = ReadFile(kSample);
    CompiledLevel a = CompileLevel(source, kSample, RealAssets());
    CompiledLevel b = CompileLevel(source, kSample, RealAssets());
    // Checked first, since two failed compiles could also have equal bytes.
    ASSERT_TRUE(a.ok) << a.error.Text();
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.bytes, ReadFile(std::string(RESCATE_BIN_DIR) + "/levels/scenes/Sample.json"));
}

// Rays straight down on a grid of five points per tile: a wall tile is hit at the wall's top (within
// the physics margin)
// everywhere, cover at its top, any other tile never by a wall (door tiles hold the door's
// own leaves and are left out).
TEST(LevelCompiler, TheSamplesWallCollidersCoverEveryWallTileAndNothingElse) {
    // The compile supplies the tile map and the wall list to check against; the colliders that the
    // rays hit come from the scene loaded by name below.
    CompiledLevel level = CompileLevel(ReadFile(kSample), kSample, RealAssets());
    ASSERT_TRUE(level.ok) << level.error.Text();
    // Cleared just before the load, so the check after it covers only what loading and the first
    // frame log.
    Log::ClearCapture();
    World world;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Sample")) << world.scenes().lastError();
    world.RunFrames(1);
    // Anything above Info fails here, with the logged text as the message.
    for (const LogLine& l : Log::Lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;

    size_t wallTiles = 0;
    for (const std::string& row : level.map) wallTiles += static_cast<size_t>(std::count(row.begin(), row.end(), '#'));
    // Sets an average of at least 8 wall tiles per block: 400 wall tiles would allow at most 50
    // blocks. One collider per tile would fail at once.
    EXPECT_LE(level.walls.size() * 8, wallTiles) << "adjacent wall tiles merge into few blocks";

    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // The mask holds the Wall layer alone, so floors, props and characters on other layers cannot
    // stop a ray.
    const unsigned walls = 1u << world.assets().LayerFromName("Wall");
    // The first row gives the width for all rows, so the loops rely on every row being at least
    // that long.
    const int h = static_cast<int>(level.map.size()), w = static_cast<int>(level.map[0].size());
    // The centre and four points near the corners. At 0.45 from the centre they stay just inside
    // the tile's edge at 0.5, so a wall that is slightly too small or reaches into its neighbour
    // is noticed, while a shared edge is not hit by accident.
    const double offsets[][2] = {{0, 0}, {-0.45, -0.45}, {0.45, -0.45}, {-0.45, 0.45}, {0.45, 0.45}};
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const char tile = level.map[r][c];
            // Tiles left out of the check altogether, because what stands on them may block a ray
            // without being a wall of the map.
            if (tile == 'D' || tile == '+') continue;
            for (auto [dx, dz] : offsets) {
                // TileX and TileZ turn a zero-based column and row into the world position of the
                // tile's centre. They need the map's width and height as well as the index.
                Vec3 from(static_cast<float>(levels::TileX(c, w) + dx), 10.f, static_cast<float>(levels::TileZ(r, h) + dz));
                RaycastHit hit;
                // The ray starts at height 10, above the 3-high walls, and is 20 long, so it ends
                // at -10, well below the ground. Triggers are ignored because they block nothing.
                bool any = physics.Raycast(from, Vec3(0, -1, 0), hit, 20.f, walls, QueryTriggers::Ignore);
                // Row and column are given counting from 1. The line in the level file is one
                // higher than the row when "map" is the first line.
                const std::string at = "tile '" + std::string(1, tile) + "' at row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
                if (tile == '#') {
                    // ASSERT, because without a hit the point read next would mean nothing.
                    ASSERT_TRUE(any) << at;
                    EXPECT_NEAR(hit.point.y, 3.f, 0.05f) << at;
                } else if (tile == '=') {
                    // Cover uses the same Wall layer as full walls; only the height of its top, 1
                    // instead of 3, tells them apart.
                    ASSERT_TRUE(any) << at;
                    EXPECT_NEAR(hit.point.y, 1.f, 0.05f) << at;
                } else {
                    // Names the object in the way, so a stray collider can be found in the scene.
                    // The text is built only when the check fails.
                    EXPECT_FALSE(any) << at << " is blocked by " << (hit.gameObject() ? hit.gameObject()->name() : "?");
                }
            }
        }
}

}  // namespace
}  // namespace rescate::test
