/*
 * Builds a small level as JSON in a temporary asset folder, loads it into a World and gives tests
 * the running game controller. A test fills in a Level and calls Load, which writes the scene,
 * sets the players' record in memory, runs one frame and stores the controller in `setup`. After
 * that the test drives the game with Press, Step or direct calls. Inv and Character go through
 * `setup`, so Load has to come first. Player indices count from 0 here, while button names and
 * player numbers count from 1.
 */
#pragma once
// A small level for the game controller: four spawn points, a stand-in character, the
// settings records, and whatever HUD, spawners or fields a test adds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "character/PrTopDownCharController.h"
#include "game/PrEndLevelZone.h"
#include "game/PrGameSetup.h"
#include "game/PrSpawnPoint.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "support/TempAssets.h"
#include "support/TestInventory.h"

namespace rescate::test {

// Answers the masks' start-up call.
class MaskProbe : public Behaviour {
    RESCATE_CLASS(MaskProbe, Behaviour)
public:
    // Counts for one loaded level: the object is built anew with the scene, so a later Load starts
    // again at 0.
    int calls = 0;
    void inicializaJugar() { ++calls; }
};

using nlohmann::json;



// The names in this tree are used as paths: CamScript and HUDDamageFullScreen start at the root
// name, and tests look up CamRig, Damage and CamRig/Offset/Camera. Renaming a node means changing
// those too.
inline const char* kHero = R"({
  "name": "Hero", "tag": "Player",
  "behaviours": [{"type": "PrTopDownCharController", "CamScript": "Hero/CamRig:PrTopDownCamera"},
                 {"type": "TestInventory", "HUDDamageFullScreen": "Hero/Damage"}],
  "children": [
    {"name": "Damage"},
    {"name": "CamRig", "behaviours": [{"type": "PrTopDownCamera"}],
     "children": [{"name": "Offset", "children": [{"name": "Camera", "tag": "MainCamera", "behaviours": [{"type": "Camera"}]}]}]}]
})";

// Tests fill this with designated initializers, which C++ accepts only in declaration order, so
// moving a field breaks the calls that name it.
struct Level {
    std::string mode = "SinglePlayer";
    int players = 1;
    bool split = false;
    bool useLives = false;
    int lives = 3;
    // One flag for each player slot. A false flag keeps the slot empty even when `players` counts
    // it.
    std::vector<bool> inGame{true, true, true, true};
    bool masks = false;
    bool versusHud = false;           // frag counters, team counters and the winner text
    // Load copies these over the controller's own fields key by key, so an equal key replaces the
    // default.
    json game = json::object();       // more fields of the game controller
    json gameBehaviours = json::array();  // more behaviours on the game controller's object
    json gameChildren = json::array();    // more objects under it
    json objects = json::array();     // more scene objects
};

class GameSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // The captured log is shared by the whole process, so a message from an earlier test could
        // otherwise satisfy Log::Contains.
        Log::ClearCapture();
        files.Write("templates/hero.json", kHero);
        files.Write("build.json", R"({"scenes": ["Arena", "Training"]})");
    }

    // Writes the level under both scene names and loads it as `scene`.
    void Load(const Level& l, const char* scene = "Arena") {
        // Records live for the run, so a second level of one test rewrites the loaded one.
        files.Write("settings/players.json", R"({"type": "PrPlayerSettings"})");
        files.Write("settings/level.json", R"({"type": "PrLevelSettings"})");
        files.Write("templates/pistol.json", R"({"name": "Pistol", "behaviours": [{"type": "PrWeapon", "WeaponName": "Pistol"}]})");
        files.Write("templates/empty.json", R"({"name": "Nothing"})");
        files.Write("settings/weapons.json",
                    R"({"type": "PrWeaponList", "weapons": ["@templates/pistol.json", "@templates/empty.json"]})");
        // The record is changed in memory before the scene loads, so the controller finds these
        // values when it starts. The file on disk holds just the type.
        auto* ps = world.assets().Get<PrPlayerSettings>("settings/players.json");
        ASSERT_NE(ps, nullptr);
        ps->useLives = l.useLives;
        ps->livesPerPlayer = l.lives;
        ps->playersInGame = l.inGame;
        ps->playerColor = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1}};
        ps->teamColor = {Color{1, 0.2f, 0.2f, 1}, Color{0.2f, 0.4f, 1, 1}};
        json spawns = json::array(), spawnRefs = json::array(), prefabs = json::array();
        for (int i = 0; i < 4; ++i) {
            // Point i stands at x = 10 * i and is turned 90 * i degrees, so a position tells which
            // point was used: x = 20 means S2.
            spawns.push_back({{"name", "S" + std::to_string(i)},
                              {"position", {i * 10.0, 0, 0}},
                              {"rotation", {0, 90.0 * i, 0}},
                              {"behaviours", {{{"type", "PrSpawnPoint"}}}},
                              {"children", {{{"name", "Marker"}}}}});
            spawnRefs.push_back("Spawns/S" + std::to_string(i));
            prefabs.push_back("@templates/hero.json");
        }
        // The JSON library turns a list of pairs that begin with a string into an object, so the
        // extra braces around a behaviour are what make it an array of one object.
        json game = {{"name", "Game"},
                     {"behaviours",
                      {{{"type", "PrGameSetup"},
                        {"mode", l.mode},
                        {"actualPlayerCount", l.players},
                        {"useSplitScreen", l.split},
                        {"playersPrefabs", prefabs},
                        {"playersSpawnPos", spawnRefs},
                        {"playersSettings", "settings/players.json"},
                        {"playerSettings", "settings/players.json"},
                        {"levelSettings", "settings/level.json"},
                        {"weaponList", "settings/weapons.json"}}}},
                     {"children", {{{"name", "End"}, {"behaviours", {{{"type", "PrEndLevelZone"}}}}}}}};
        // Entry 0 of the behaviours has to stay the PrGameSetup one: these fields and the HUD
        // references below are written into it, and added behaviours go after it.
        for (auto& [k, v] : l.game.items()) game["behaviours"][0][k] = v;
        for (const json& b : l.gameBehaviours) game["behaviours"].push_back(b);
        for (const json& c : l.gameChildren) game["children"].push_back(c);
        if (l.versusHud) {
            auto texts = [](const char* parent, std::vector<const char*> names) {
                json children = json::array();
                for (const char* n : names) children.push_back({{"name", n}, {"behaviours", {{{"type", "Text"}}}}});
                return json{{"name", parent}, {"children", children}};
            };
            game["children"].push_back(
                {{"name", "Hud"},
                 {"children", {texts("Players", {"P1", "P2", "P3", "P4"}), texts("Teams", {"Red", "Blue"}),
                               {{"name", "Winner"}, {"behaviours", {{{"type", "Text"}}}}}}}});
            // These references are full paths from the scene's root object, so they have to match
            // the names given to the HUD objects above.
            auto& b = game["behaviours"][0];
            b["fragCounter"] = {"Game/Hud/Players/P1", "Game/Hud/Players/P2", "Game/Hud/Players/P3", "Game/Hud/Players/P4"};
            b["teamfragCounter"] = {"Game/Hud/Teams/Red", "Game/Hud/Teams/Blue"};
            b["playerWinsText"] = "Game/Hud/Winner";
        }
        json objects = {game, {{"name", "Spawns"}, {"children", spawns}}};
        for (const json& o : l.objects) objects.push_back(o);
        if (l.masks) objects.push_back({{"name", "Mascaras"}, {"behaviours", {{{"type", "MaskProbe"}}}}});
        json doc = {{"objects", objects}};
        files.Write("scenes/Arena.json", doc.dump());
        files.Write("scenes/Training.json", doc.dump());
        ASSERT_TRUE(world.scenes().LoadSceneNow(scene)) << world.scenes().lastError();
        Input::Of(world).SetScript(&script);
        Step();
        // The scene owns the controller, so the pointer is fetched again after each load. A test
        // that makes the game reload its level has to do the same before using `setup`.
        setup = world.Find("Game")->GetComponent<PrGameSetup>();
        ASSERT_NE(setup, nullptr);
    }

    void Step(int frames = 1) { world.RunFrames(frames); }
    // Holds a button for exactly one frame, the next one, and runs that frame and the release.
    void Press(const char* button) {
        // The count is the number of the frame about to run. At 12 the button goes down on frame
        // 12 and up on 13, and Step(2) runs both, so a following Press is a new press.
        int f = world.time().frameCount;
        script.Add({f, {}, {{Name(button), true}}, {}, {}});
        script.Add({f + 1, {}, {{Name(button), false}}, {}, {}});
        Input::Of(world).SetScript(&script);  // makes the new button names known
        Step(2);
    }
    // Gives null when the slot's inventory is not a TestInventory.
    TestInventory* Inv(int i) const { return dynamic_cast<TestInventory*>(setup->InventoryOf(i)); }
    // Gives null for a slot with no character. The index itself is not checked and must lie within
    // the controller's list.
    GameObject* Character(int i) const { return setup->actualPlayerPrefabs[static_cast<size_t>(i)].get(); }

    // Declared before `world`, which takes its root folder from here. Members are destroyed in
    // reverse order, so the folder also outlasts the world.
    TempAssets files;
    World world{{files.root(), 7}};
    ScriptedInput script;
    PrGameSetup* setup = nullptr;
};


}  // namespace rescate::test
