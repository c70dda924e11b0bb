/*
 * Checks how JSON templates, scenes, settings records and the build list turn into live objects,
 * and what is logged when they cannot. The fixture writes a small asset folder, and a World rooted
 * there reads those files when a test asks for them, so a test can add or replace a file before
 * loading it. The reflection macros tie the "type" and field names in the JSON to C++ classes and
 * members. Results are read from the object tree, from the Journal of Probe's callbacks and from
 * the captured log; the last two are emptied before each test because exact counts are compared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <filesystem>

#include "records/PrLevelSettings.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/Probe.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// Paths in "target" and "peer" start at the template's own root, so "Soldier/Hand" is the child
// below, and a ":Probe" ending picks a behaviour on that object instead of the object itself. The
// "@" form names another template file.
const char* kSoldier = R"({
  "name": "Soldier", "tag": "Player",
  "behaviours": [{"type": "Probe", "target": "Soldier/Hand", "peer": "Soldier/Hand:Probe", "hits": 3}],
  "children": [{"name": "Hand", "behaviours": [{"type": "Probe", "target": "@templates/bullet.json"}]}]
})";

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        // The log capture and the Journal are not part of the World, so entries left by an earlier
        // test would otherwise upset the line counts and the Journal indexes.
        Log::ClearCapture();
        Journal().clear();
        files.Write("templates/soldier.json", kSoldier);
        files.Write("templates/bullet.json", R"({"name": "Bullet", "tag": "Bullets"})");
        // The position in this list is the scene's index: One is 0, Two is 1 and Broken is 2.
        files.Write("build.json", R"({"scenes": ["One", "Two", "Broken"]})");
        // Both good scenes point at this one record, which lets a test see whether a value written
        // in the first reaches the second.
        files.Write("settings/level.json", R"({"type": "PrLevelSettings", "actualLevel": 2})");
        // The instance is renamed to Player, so the path from Game has to be "Game/Player" and not
        // "Game/Soldier". The override key ":Probe" has no object path before the colon and so
        // means the behaviour on the instance's root.
        files.Write("scenes/One.json", R"({"objects": [
            {"name": "Game", "behaviours": [{"type": "Probe", "target": "Game/Player"}],
             "children": [{"template": "templates/soldier.json", "name": "Player", "position": [1, 0, 2],
                           "overrides": {":Probe": {"speed": 9}}}]},
            {"name": "Level", "behaviours": [{"type": "LevelUser", "settings": "settings/level.json"}]}]})");
        files.Write("scenes/Two.json", R"({"objects": [
            {"name": "Level", "behaviours": [{"type": "LevelUser", "settings": "settings/level.json"}]}]})");
        // A text in a number field makes this file valid JSON that still cannot be loaded as a
        // scene.
        files.Write("scenes/Broken.json", R"({"objects": [{"name": "X", "behaviours": [{"type": "Probe", "speed": "fast"}]}]})");
    }
    // Must be declared before world: members are built in this order, and world's initializer
    // reads files.root(). They are destroyed in reverse, so the World is gone before the folder
    // object is.
    TempAssets files;
    // Built before SetUp writes any file, so this works only because the World does not need its
    // assets or build list at construction.
    World world{{files.root(), 1}};
};

}  // namespace

// Holds a settings record, as levels do.
class LevelUser : public Behaviour {
    RESCATE_CLASS(LevelUser, Behaviour)
public:
    Ref<PrLevelSettings> settings;
};

// Keeps some of its data-named fields in a plain struct it holds.
struct Gauge {
    int level = 1;
    Ref<GameObject> marker;
};
// The direct members before and after stand on both sides of the struct, so a test can tell
// whether the nested fields keep their place between them.
class GaugeUser : public Behaviour {
    RESCATE_CLASS(GaugeUser, Behaviour)
public:
    float before = 0;
    Gauge gauge;
    float after = 0;
};

// Enum fields with and without names, as weapons and effects have.
class Picker : public Behaviour {
    RESCATE_CLASS(Picker, Behaviour)
public:
    // Has names registered below, so data may give either a name or a number from 0 to 2.
    enum class Kind { Pistol, Rifle, Laser };
    // Has no registered names, so data must give a number, and the accepted range is 0..255 rather
    // than the two enumerators.
    enum class Raw { First, Second };
    Kind kind = Kind::Pistol;
    Raw raw = Raw::First;
};

}  // namespace rescate::test

#include "platform/core/Reflect.h"

// Names are matched to enumerators by position, so "Rifle" means value 1. A new enumerator needs
// its name at the same place here.
RESCATE_ENUM_NAMES(rescate::test::Picker::Kind, "Pistol", "Rifle", "Laser");

namespace rescate::test {
RESCATE_REFLECT(LevelUser) { r.field("settings", &LevelUser::settings); }
RESCATE_REFLECT(GaugeUser) {
    // The two-pointer form first picks the struct inside the behaviour, then the member inside the
    // struct. The data name stays flat: JSON says "level", with no mention of gauge.
    r.field("before", &GaugeUser::before)
        .field("level", &GaugeUser::gauge, &Gauge::level)
        .field("marker", &GaugeUser::gauge, &Gauge::marker)
        .field("after", &GaugeUser::after);
}
RESCATE_REFLECT(Picker) { r.field("kind", &Picker::kind).field("raw", &Picker::raw); }
namespace {

// A field kept in a nested struct loads, saves, clones (remapping references inside the tree)
// and keeps its place in the registration order, just as a direct member does.
TEST_F(Loader, NestedFieldsBehaveLikeDirectOnes) {
    // Every value differs from its C++ default (0, 1, null and 0), so a field that was skipped on
    // load would not pass for a loaded one.
    files.Write("templates/gauge.json", R"({"name": "G", "behaviours": [
        {"type": "GaugeUser", "before": 1.5, "level": 7, "marker": "G/Pin", "after": 2.5}],
        "children": [{"name": "Pin"}]})");
    GameObject* tmpl = world.assets().Template("templates/gauge.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* copy = world.Instantiate(*tmpl);
    auto* g = copy->GetComponent<GaugeUser>();
    EXPECT_EQ(g->gauge.level, 7);
    // The template's marker points at the template's own Pin. The copy must point at the copy's
    // Pin, or changes made through one instance would reach the shared template.
    EXPECT_EQ(g->gauge.marker.get(), &copy->transform().Find("Pin")->gameObject());
    std::vector<std::string> order;
    for (const FieldInfo& f : GaugeUser::StaticClass().fields) order.push_back(f.name.str());
    EXPECT_EQ(order, (std::vector<std::string>{"before", "level", "marker", "after"}));
    // Saving goes through the same field entry as loading, so this shows that the nested offset is
    // also right when reading a live object.
    EXPECT_EQ(GaugeUser::StaticClass().FindFieldNamed("level")->save(g), 7);
}

TEST_F(Loader, TemplateReferencesInsideAreRemappedOnInstantiate) {
    GameObject* tmpl = world.assets().Template("templates/soldier.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* a = world.Instantiate(*tmpl, Vec3(0), math::Identity);
    // A second instance shows that each clone gets its own references, and that they do not all
    // end up at the first clone or at the template.
    GameObject* b = world.Instantiate(*tmpl, Vec3(5, 0, 0), math::Identity);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    EXPECT_EQ(pa->target.get(), &a->transform().Find("Hand")->gameObject());
    EXPECT_EQ(pb->target.get(), &b->transform().Find("Hand")->gameObject());
    // "peer" refers to a behaviour, so remapping has to cover components as well as objects.
    EXPECT_EQ(pa->peer.get(), a->transform().Find("Hand")->gameObject().GetComponent<Probe>());
    // A reference to another template stays on that template.
    auto* hand = a->transform().Find("Hand")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(hand->target.get(), world.assets().Template("templates/bullet.json"));
    EXPECT_EQ(pa->hits, 3);
    EXPECT_EQ(a->tag(), Name("Player"));
    EXPECT_EQ(a->name(), "Soldier(Clone)");
}

TEST_F(Loader, APooledTemplateHasItsClonesReadyOnceASceneLoads) {
    files.Write("templates/spark.json", R"({"name": "Spark", "pooled": 3, "behaviours": [{"type": "Probe"}]})");
    files.Write("scenes/Sparks.json", R"({"objects": [{"name": "Gun", "behaviours": [{"type": "Probe", "target": "@templates/spark.json"}]}]})");
    // The scene never instantiates spark.json; it only refers to it with "@". That reference is
    // enough to load the template and fill its pool.
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Sparks.json", "Sparks")) << world.scenes().lastError();
    GameObject* tmpl = world.assets().Template("templates/spark.json");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->pooled());
    // "pooled": 3 asks for three clones made ready. The Instantiate below takes one of them
    // instead of building a fourth, which leaves two.
    EXPECT_EQ(world.PooledDormant(*tmpl), 3u);
    world.Instantiate(*tmpl);
    EXPECT_EQ(world.PooledDormant(*tmpl), 2u);
}

TEST_F(Loader, InstantiateAwakesAtOnceAndStartsLaterSoCreatorsCanSetFields) {
    GameObject* tmpl = world.assets().Template("templates/soldier.json");
    GameObject* a = world.Instantiate(*tmpl);
    // Awake and OnEnable run inside Instantiate, both on the parent before either runs on the
    // child. No Start appears yet.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Soldier(Clone).Awake", "Soldier(Clone).OnEnable", "Hand.Awake",
                                                   "Hand.OnEnable"}));
    a->GetComponent<Probe>()->hits = 50;
    // Even a step of zero length runs the pending Start calls, so index 4 is the first entry after
    // the four above.
    world.Step(0);
    EXPECT_EQ(Journal()[4], "Soldier(Clone).Start");
    // The value set between Instantiate and the step replaces the 3 from the template and is not
    // loaded over again at Start.
    EXPECT_EQ(a->GetComponent<Probe>()->hits, 50);
}

TEST_F(Loader, SceneWithInstancesOverridesAndPathReferences) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    GameObject* game = world.Find("Game");
    GameObject* player = world.Find("Game/Player");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(player, nullptr);
    // The path is resolved against the finished scene tree, in which the template instance already
    // stands under its new name.
    EXPECT_EQ(game->GetComponent<Probe>()->target.get(), player);
    EXPECT_FLOAT_EQ(player->GetComponent<Probe>()->speed, 9.0f);
    EXPECT_EQ(player->transform().position(), Vec3(1, 0, 2));
    EXPECT_EQ(world.scenes().activeSceneIndex(), 0);
}

TEST_F(Loader, SettingsRecordWrittenInOneSceneIsReadByTheNext) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    auto* rec = world.Find("Level")->GetComponent<LevelUser>()->settings.get();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->actualLevel, 2);
    // Changes the record in memory only. The World made at the end reads the same file and still
    // finds 2.
    rec->actualLevel = 4;
    ASSERT_TRUE(world.scenes().LoadScene("Two"));
    // Unlike LoadSceneNow, LoadScene is followed by a step before its result is looked at.
    world.Step(1.0f / 60);
    EXPECT_EQ(world.scenes().activeSceneName(), "Two");
    EXPECT_EQ(world.Find("Game"), nullptr);
    auto* again = world.Find("Level")->GetComponent<LevelUser>()->settings.get();
    // The same address proves that the record outlives the scene that used it and is shared, not
    // read again from the file.
    EXPECT_EQ(again, rec);
    EXPECT_EQ(again->actualLevel, 4);
    // A new run starts from the asset's value.
    World fresh({files.root(), 1});
    EXPECT_EQ(fresh.assets().Get<PrLevelSettings>("settings/level.json")->actualLevel, 2);
}

TEST_F(Loader, BadSceneLeavesTheCurrentSceneAndNamesFileObjectAndField) {
    // Two holds no Probe, so any Journal entry found at the end could only come from Broken.
    ASSERT_TRUE(world.scenes().LoadSceneNow("Two"));
    EXPECT_FALSE(world.scenes().LoadSceneNow("Broken"));
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, "scenes/Broken.json: object 'X': field 'Probe.speed': expected a number, got a text \"fast\"");
    EXPECT_NE(world.Find("Level"), nullptr);
    EXPECT_EQ(world.Find("X"), nullptr);
    EXPECT_TRUE(Journal().empty());  // nothing of the broken scene ever ran
}

struct BadCase {
    const char* file;
    const char* text;
    // The whole expected log line, or null where the wording comes partly from the JSON parser and
    // only its beginning is checked.
    const char* message;
};

TEST_F(Loader, LoadErrorsNameWhatIsWrong) {
    // Object paths run from the root of the file, as in 'F/G', and array positions count from
    // zero, so the 2.5 in [1, 2.5] is numbers[1]. The message for g.json is about the path outside
    // the folder that was referred to, not about the file holding the reference.
    const BadCase cases[] = {
        {"templates/a.json", R"({"name": "A", "behaviours": [{"type": "Nope"}]})",
         "templates/a.json: object 'A': field 'behaviours[0]': expected a behaviour class, got \"Nope\""},
        {"templates/b.json", R"({"name": "B", "behaviours": [{"type": "Probe", "colour": 1}]})",
         "templates/b.json: object 'B': field 'Probe.colour': expected a field of Probe"},
        {"templates/c.json", R"({"name": "C", "behaviours": [{"type": "Probe", "target": "C/Missing"}]})",
         "templates/c.json: object 'C': field 'Probe.target': expected an object at 'C/Missing' in this file"},
        {"templates/d.json", R"({"name": "D", "behaviours": [{"type": "Probe", "numbers": [1, 2.5]}]})",
         "templates/d.json: object 'D': field 'Probe.numbers[1]': expected an integer, got a number"},
        {"templates/e.json", R"({"name": "E", "layer": "NoSuchLayer"})",
         "templates/e.json: object 'E': field 'layer': expected a layer number 0..31 or a name from layers.json, got \"NoSuchLayer\""},
        {"templates/f.json", R"({"name": "F", "children": [{"name": "G", "position": [1, 2]}]})",
         "templates/f.json: object 'F/G': field 'position': expected a 3-vector [x, y, z], got an array of 2"},
        {"templates/g.json", R"({"name": "G", "behaviours": [{"type": "Probe", "target": "@../outside.json"}]})",
         "../outside.json: not a path inside the asset folder"},
        {"templates/h.json", R"({"name": "H", )", nullptr},
    };
    for (const auto& c : cases) {
        files.Write(c.file, c.text);
        // Clearing inside the loop makes "exactly one line" a check on this case alone.
        Log::ClearCapture();
        EXPECT_EQ(world.assets().Template(c.file), nullptr) << c.file;
        ASSERT_EQ(Log::Lines().size(), 1u) << c.file;
        if (c.message)
            EXPECT_EQ(Log::Lines()[0].text, c.message);
        else
            EXPECT_NE(Log::Lines()[0].text.find("templates/h.json: expected JSON"), std::string::npos);
    }
}

// Builds depth objects, each the only child of the one before, by writing all openings first and
// then all closings. Depth 2 gives {"name": "n", "children": [{"name": "n", "children": []}]}.
std::string NestedChildren(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// The text is pasted between the array brackets as it stands, so a caller can pass several
// behaviours separated by commas, as the Good scene does further down. The object is named X in
// each such scene.
std::string OneBehaviour(const std::string& behaviour) {
    return R"({"objects": [{"name": "X", "behaviours": [)" + behaviour + "]}]}";
}

// Files that once aborted, overflowed the stack or took minutes: each now stops its load with
// one error line that names the file and what was expected.
TEST_F(Loader, DamagedFilesStopWithOneErrorNamingTheFile) {
    // Templates that contain themselves, directly here and by way of a second file in the next
    // two. The expected message spells out the chain until it returns to its first name.
    files.Write("templates/self.json", R"({"name": "S", "children": [{"template": "templates/self.json"}]})");
    files.Write("templates/ping.json", R"({"name": "Ping", "children": [{"template": "templates/pong.json"}]})");
    files.Write("templates/pong.json", R"({"name": "Pong", "children": [{"template": "templates/ping.json"}]})");
    // Folders carrying the names of asset files: the path exists, but there is nothing to read as
    // a file.
    std::filesystem::create_directories(files.Path("templates/folder.json"));
    std::filesystem::create_directories(files.Path("scenes/Folder.json"));
    // Many numbers are chosen for what a careless narrowing would make of them. 4294967297 is 2^32
    // + 1 and would become 1 in 32 bits, a valid layer or hit count; 4294967296 would become 0,
    // which is Pistol. 1e300 fits a double but not a float, whose largest value is about 3.4e38,
    // while 1e400 does not even fit a double and so is refused while parsing. Depth 129 is one
    // past the limit of 128.
    struct Case {
        std::string file;  // loaded as a scene when under scenes/, else as a template
        std::string text;  // empty: the file is written beforehand
        // Pieces that must all occur in the single log line. Full texts are not compared, since
        // some hold parser wording or very long object paths.
        std::vector<std::string> parts;
    } cases[] = {
        {"scenes/Huge.json", OneBehaviour(R"({"type": "Probe", "speed": 1e400})"), {"scenes/Huge.json: expected JSON", "1e400"}},
        {"templates/huge.json", R"({"name": "H", "position": [1e400, 0, 0]})", {"templates/huge.json: expected JSON"}},
        {"scenes/Folder.json", "", {"scenes/Folder.json: is a directory, expected a file"}},
        {"templates/folder.json", "", {"templates/folder.json: is a directory, expected a file"}},
        {"templates/self.json", "", {"the chain templates/self.json -> templates/self.json"}},
        {"templates/ping.json", "", {"the chain templates/ping.json -> templates/pong.json -> templates/ping.json"}},
        {"scenes/Deep.json", R"({"objects": [)" + NestedChildren(50000) + "]}",
         {"scenes/Deep.json: object 'n/n/n/", "field 'children': expected objects nested at most 128 levels deep"}},
        {"templates/deep.json", NestedChildren(129), {"templates/deep.json", "at most 128 levels deep"}},
        {"scenes/Layer.json", R"({"objects": [{"name": "L", "layer": 4294967297}]})",
         {"scenes/Layer.json: object 'L': field 'layer': expected a layer number 0..31", "got 4294967297"}},
        {"scenes/Int.json", OneBehaviour(R"({"type": "Probe", "hits": 4294967297})"),
         {"object 'X': field 'Probe.hits': expected an integer within the int range, got 4294967297"}},
        {"scenes/IntArray.json", OneBehaviour(R"({"type": "Probe", "numbers": [1, -9223372036854775808]})"),
         {"field 'Probe.numbers[1]': expected an integer within the int range"}},
        {"scenes/Float.json", OneBehaviour(R"({"type": "Probe", "speed": 1e300})"),
         {"field 'Probe.speed': expected a number within the float range"}},
        {"scenes/Scale.json", R"({"objects": [{"name": "S", "scale": -1e39}]})", {"field 'scale': expected a number within the float range"}},
        {"scenes/Enum.json", OneBehaviour(R"({"type": "Picker", "kind": 99})"),
         {"field 'Picker.kind': expected one of Pistol Rifle Laser (or 0..2), got 99"}},
        {"scenes/EnumWide.json", OneBehaviour(R"({"type": "Picker", "kind": 4294967296})"), {"field 'Picker.kind'"}},
        {"scenes/Raw.json", OneBehaviour(R"({"type": "Picker", "raw": -1})"),
         {"field 'Picker.raw': expected an integer 0..255, got -1"}},
        {"scenes/Pooled.json", R"({"objects": [{"name": "P", "pooled": true}]})",
         {"scenes/Pooled.json: object 'P': field 'pooled': expected no \"pooled\" outside a template"}},
        {"templates/pooled.json", R"({"name": "P", "pooled": "yes"})",
         {"field 'pooled': expected true, false or a number of clones made ready 0..4096"}},
        {"templates/most.json", R"({"name": "P", "pooled": {"ready": 8, "most": 4}})",
         {"field 'pooled': expected", "with N no more than M"}},
    };
    for (const auto& c : cases) {
        if (!c.text.empty()) files.Write(c.file, c.text);
        Log::ClearCapture();
        // Both ways of loading are reduced to one bool: a scene load returns it, and a failed
        // template load returns null.
        bool loaded = c.file.starts_with("scenes/") ? world.scenes().LoadSceneFile(c.file, "T")
                                                    : world.assets().Template(c.file) != nullptr;
        EXPECT_FALSE(loaded) << c.file;
        ASSERT_EQ(Log::Lines().size(), 1u) << c.file;
        for (const auto& part : c.parts) EXPECT_NE(Log::Lines()[0].text.find(part), std::string::npos) << Log::Lines()[0].text;
    }

    // Values in range still load, by name or by number.
    files.Write("scenes/Good.json", OneBehaviour(R"({"type": "Picker", "kind": 2, "raw": "1"})"));
    EXPECT_FALSE(world.scenes().LoadSceneFile("scenes/Good.json", "Good")) << "a text is not a number";
    // The same file name is used again after a failed load, so the new text has to be read from
    // disk. 1.0 is accepted as an integer because it has no fraction, whereas 2.5 was refused in
    // the test above.
    files.Write("scenes/Good.json", OneBehaviour(R"({"type": "Picker", "kind": "Rifle", "raw": 1.0}, {"type": "Probe", "hits": -2147483648})"));
    ASSERT_TRUE(world.scenes().LoadSceneFile("scenes/Good.json", "Good"));
    EXPECT_EQ(world.Find("X")->GetComponent<Picker>()->kind, Picker::Kind::Rifle);
    EXPECT_EQ(world.Find("X")->GetComponent<Picker>()->raw, Picker::Raw::Second);
    // Written as a subtraction because 2147483648 does not fit an int, so -2147483648 would be a
    // wider type than the field. It is the lowest value the range check must let through.
    EXPECT_EQ(world.Find("X")->GetComponent<Probe>()->hits, -2147483647 - 1);

    // The build list too: the game then knows no scenes, and says why.
    files.Write("build.json", R"({"scenes": ["One"], "version": 1e400})");
    World fresh({files.root(), 1});
    // Cleared after the World is built, yet one line is expected below: the build list is read
    // when the scenes are first asked for, not in the constructor.
    Log::ClearCapture();
    EXPECT_EQ(fresh.scenes().sceneCount(), 0);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].text.find("build.json: expected JSON"), std::string::npos);
}

TEST_F(Loader, SceneNamesComeFromTheBuildListOnly) {
    // A name is looked up in the build list and not joined into a path, so this fails even though
    // templates/soldier.json exists.
    EXPECT_FALSE(world.scenes().LoadScene("../templates/soldier"));
    EXPECT_FALSE(world.scenes().LoadScene("Missing"));
    // One line for each refused name.
    EXPECT_EQ(Log::Lines().size(), 2u);
    // The index counts from zero, so 1 is Two.
    EXPECT_TRUE(world.scenes().LoadScene(1));
    world.Step(0);
    EXPECT_EQ(world.scenes().activeSceneName(), "Two");
}

TEST_F(Loader, ObjectsKeptAcrossSceneLoadsSurvive) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    GameObject* keeper = world.CreateObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    // Held as a Ref because the object is about to be destroyed: the Ref then reads as empty,
    // where a plain pointer would dangle.
    Ref<GameObject> game = world.Find("Game");
    ASSERT_TRUE(world.scenes().LoadSceneNow("Two"));
    EXPECT_FALSE(game);
    // The same address shows that the object was carried over and not made again.
    EXPECT_EQ(world.Find("Keeper"), keeper);
}

}  // namespace
}  // namespace rescate::test
