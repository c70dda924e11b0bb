#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/PrLevelSettings.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "support/Probe.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

const char* kSoldier = R"({
  "name": "Soldier", "tag": "Player",
  "behaviours": [{"type": "Probe", "target": "Soldier/Hand", "peer": "Soldier/Hand:Probe", "hits": 3}],
  "children": [{"name": "Hand", "behaviours": [{"type": "Probe", "target": "@templates/bullet.json"}]}]
})";

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        Journal().clear();
        files.Write("templates/soldier.json", kSoldier);
        files.Write("templates/bullet.json", R"({"name": "Bullet", "tag": "Bullets"})");
        files.Write("build.json", R"({"scenes": ["One", "Two", "Broken"]})");
        files.Write("settings/level.json", R"({"type": "PrLevelSettings", "actualLevel": 2})");
        files.Write("scenes/One.json", R"({"objects": [
            {"name": "Game", "behaviours": [{"type": "Probe", "target": "Game/Player"}],
             "children": [{"template": "templates/soldier.json", "name": "Player", "position": [1, 0, 2],
                           "overrides": {":Probe": {"speed": 9}}}]},
            {"name": "Level", "behaviours": [{"type": "LevelUser", "settings": "settings/level.json"}]}]})");
        files.Write("scenes/Two.json", R"({"objects": [
            {"name": "Level", "behaviours": [{"type": "LevelUser", "settings": "settings/level.json"}]}]})");
        files.Write("scenes/Broken.json", R"({"objects": [{"name": "X", "behaviours": [{"type": "Probe", "speed": "fast"}]}]})");
    }
    TempAssets files;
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
class GaugeUser : public Behaviour {
    RESCATE_CLASS(GaugeUser, Behaviour)
public:
    float before = 0;
    Gauge gauge;
    float after = 0;
};

}  // namespace rescate::test

#include "platform/core/Reflect.h"

namespace rescate::test {
RESCATE_REFLECT(LevelUser) { r.field("settings", &LevelUser::settings); }
RESCATE_REFLECT(GaugeUser) {
    r.field("before", &GaugeUser::before)
        .field("level", &GaugeUser::gauge, &Gauge::level)
        .field("marker", &GaugeUser::gauge, &Gauge::marker)
        .field("after", &GaugeUser::after);
}
namespace {

// A field kept in a nested struct loads, saves, clones (remapping references inside the tree)
// and keeps its place in the registration order, just as a direct member does.
TEST_F(Loader, NestedFieldsBehaveLikeDirectOnes) {
    files.Write("templates/gauge.json", R"({"name": "G", "behaviours": [
        {"type": "GaugeUser", "before": 1.5, "level": 7, "marker": "G/Pin", "after": 2.5}],
        "children": [{"name": "Pin"}]})");
    GameObject* tmpl = world.assets().Template("templates/gauge.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* copy = world.Instantiate(*tmpl);
    auto* g = copy->GetComponent<GaugeUser>();
    EXPECT_EQ(g->gauge.level, 7);
    EXPECT_EQ(g->gauge.marker.get(), &copy->transform().Find("Pin")->gameObject());
    std::vector<std::string> order;
    for (const FieldInfo& f : GaugeUser::StaticClass().fields) order.push_back(f.name.str());
    EXPECT_EQ(order, (std::vector<std::string>{"before", "level", "marker", "after"}));
    EXPECT_EQ(GaugeUser::StaticClass().FindFieldNamed("level")->save(g), 7);
}

TEST_F(Loader, TemplateReferencesInsideAreRemappedOnInstantiate) {
    GameObject* tmpl = world.assets().Template("templates/soldier.json");
    ASSERT_NE(tmpl, nullptr);
    GameObject* a = world.Instantiate(*tmpl, Vec3(0), math::Identity);
    GameObject* b = world.Instantiate(*tmpl, Vec3(5, 0, 0), math::Identity);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    EXPECT_EQ(pa->target.get(), &a->transform().Find("Hand")->gameObject());
    EXPECT_EQ(pb->target.get(), &b->transform().Find("Hand")->gameObject());
    EXPECT_EQ(pa->peer.get(), a->transform().Find("Hand")->gameObject().GetComponent<Probe>());
    // A reference to another template stays on that template.
    auto* hand = a->transform().Find("Hand")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(hand->target.get(), world.assets().Template("templates/bullet.json"));
    EXPECT_EQ(pa->hits, 3);
    EXPECT_EQ(a->tag(), Name("Player"));
    EXPECT_EQ(a->name(), "Soldier(Clone)");
}

TEST_F(Loader, InstantiateAwakesAtOnceAndStartsLaterSoCreatorsCanSetFields) {
    GameObject* tmpl = world.assets().Template("templates/soldier.json");
    GameObject* a = world.Instantiate(*tmpl);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Soldier(Clone).Awake", "Soldier(Clone).OnEnable", "Hand.Awake",
                                                   "Hand.OnEnable"}));
    a->GetComponent<Probe>()->hits = 50;
    world.Step(0);
    EXPECT_EQ(Journal()[4], "Soldier(Clone).Start");
    EXPECT_EQ(a->GetComponent<Probe>()->hits, 50);
}

TEST_F(Loader, SceneWithInstancesOverridesAndPathReferences) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    GameObject* game = world.Find("Game");
    GameObject* player = world.Find("Game/Player");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(player, nullptr);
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
    rec->actualLevel = 4;
    ASSERT_TRUE(world.scenes().LoadScene("Two"));
    world.Step(1.0f / 60);
    EXPECT_EQ(world.scenes().activeSceneName(), "Two");
    EXPECT_EQ(world.Find("Game"), nullptr);
    auto* again = world.Find("Level")->GetComponent<LevelUser>()->settings.get();
    EXPECT_EQ(again, rec);
    EXPECT_EQ(again->actualLevel, 4);
    // A new run starts from the asset's value.
    World fresh({files.root(), 1});
    EXPECT_EQ(fresh.assets().Get<PrLevelSettings>("settings/level.json")->actualLevel, 2);
}

TEST_F(Loader, BadSceneLeavesTheCurrentSceneAndNamesFileObjectAndField) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("Two"));
    EXPECT_FALSE(world.scenes().LoadSceneNow("Broken"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, "scenes/Broken.json: object 'X': field 'Probe.speed': expected a number, got a text \"fast\"");
    EXPECT_NE(world.Find("Level"), nullptr);
    EXPECT_EQ(world.Find("X"), nullptr);
    EXPECT_TRUE(Journal().empty());  // nothing of the broken scene ever ran
}

struct BadCase {
    const char* file;
    const char* text;
    const char* message;
};

TEST_F(Loader, LoadErrorsNameWhatIsWrong) {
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
        Log::ClearCapture();
        EXPECT_EQ(world.assets().Template(c.file), nullptr) << c.file;
        ASSERT_EQ(Log::Lines().size(), 1u) << c.file;
        if (c.message)
            EXPECT_EQ(Log::Lines()[0].text, c.message);
        else
            EXPECT_NE(Log::Lines()[0].text.find("templates/h.json: expected JSON"), std::string::npos);
    }
}

TEST_F(Loader, SceneNamesComeFromTheBuildListOnly) {
    EXPECT_FALSE(world.scenes().LoadScene("../templates/soldier"));
    EXPECT_FALSE(world.scenes().LoadScene("Missing"));
    EXPECT_EQ(Log::Lines().size(), 2u);
    EXPECT_TRUE(world.scenes().LoadScene(1));
    world.Step(0);
    EXPECT_EQ(world.scenes().activeSceneName(), "Two");
}

TEST_F(Loader, ObjectsKeptAcrossSceneLoadsSurvive) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    GameObject* keeper = world.CreateObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    Ref<GameObject> game = world.Find("Game");
    ASSERT_TRUE(world.scenes().LoadSceneNow("Two"));
    EXPECT_FALSE(game);
    EXPECT_EQ(world.Find("Keeper"), keeper);
}

}  // namespace
}  // namespace rescate::test
