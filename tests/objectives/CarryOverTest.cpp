// The carried-over record through real scene loads: made at the first level, it brings health,
// weapons, ammunition and grenades into the next; a game over resumes the level at the last
// objective's place with one life fewer; the main menu clears it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "character/PrPlayerInfo.h"
#include "character/PrTopDownCharInventory.h"
#include "game/PrGameSetup.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "objectives/InteractFixture.h"
#include "objectives/PrItemsSpawner.h"
#include "objectives/PrPickupWeapon.h"
#include "platform/render/TextMesh.h"

namespace rescate::test {
namespace {

using nlohmann::json;

// Two playable levels with the same contents and a bare menu scene. The helpers look objects up
// afresh on each call, because a scene load replaces them and a kept pointer would dangle.
class CarryOver : public Yard {
protected:
    void SetUp() override {
        Yard::SetUp();
        files.Write("build.json", R"({"scenes": ["Level1", "Level2", "Profersor"]})");
        // The order matters: finishing Level1 has to lead to Level2.
        files.Write("settings/level.json", R"({"type": "PrLevelSettings", "availableSinglePlayerLevels": ["Level1", "Level2"]})");
        files.Write("settings/lives.json", R"({"type": "PrPlayerSettings", "useLives": true, "livesPerPlayer": 3})");
        // Paths inside the template start at its root's name, Hero. The five grenades are the
        // fresh-start value; a player who arrives with another count got it from the record.
        files.Write("templates/soldier.json", R"({"name": "Hero", "tag": "Player", "behaviours": [
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "Rigidbody", "isKinematic": true},
            {"type": "PrTopDownCharController", "playerSettings": "settings/lives.json", "CamScript": "Hero/CamRig:PrTopDownCamera"},
            {"type": "PrTopDownCharInventory", "WeaponListObject": "settings/weapons.json",
             "InitialWeapons": ["@templates/pistol.json", "@templates/rifle.json"], "grenadesCount": 5,
             "WeaponR": "Hero/Hand/WeaponR", "WeaponL": "Hero/Hand/WeaponL", "AimTarget": "Hero/Aim", "HUDHealthBar": "Hero/Health"}],
          "children": [{"name": "Hand", "position": [0.3, 1.2, 0], "children": [{"name": "WeaponR"}, {"name": "WeaponL"}]},
                       {"name": "Aim", "position": [0, 0, 20]}, {"name": "Health"},
                       {"name": "CamRig", "behaviours": [{"type": "PrTopDownCamera"}],
                        "children": [{"name": "Offset", "children": [{"name": "Camera", "tag": "MainCamera", "behaviours": [{"type": "Camera"}]}]}]}]})");
        json spawns = json::array(), refs = json::array(), prefabs = json::array();
        for (int i = 0; i < 4; ++i) {
            // The innermost pair makes an object and the braces around it an array holding that
            // one object, which is the shape "behaviours" needs. The points lie at x = 0, 3, 6 and
            // 9 on z = -8.
            spawns.push_back({{"name", "S" + std::to_string(i)}, {"position", {i * 3.0, 0, -8}}, {"behaviours", {{{"type", "PrSpawnPoint"}}}}});
            refs.push_back("Spawns/S" + std::to_string(i));
            prefabs.push_back("@templates/soldier.json");
        }
        // Four prefabs and four spawn points are listed, but actualPlayerCount is 1, so the tests
        // deal with player index 0 alone.
        json game = {{"name", "Game"},
                     {"behaviours",
                      {{{"type", "PrGameSetup"}, {"mode", "SinglePlayer"}, {"actualPlayerCount", 1}, {"playersPrefabs", prefabs},
                        {"playersSpawnPos", refs}, {"playersSettings", "settings/lives.json"}, {"playerSettings", "settings/lives.json"},
                        {"levelSettings", "settings/level.json"}, {"weaponList", "settings/weapons.json"}}}}};
        files.Write("templates/shotgun_pickup.json", R"({"name": "ShotgunPickup", "behaviours": [
            {"type": "BoxCollider", "size": [1.4, 2, 1.4], "center": [0, 1, 0], "isTrigger": true}, {"type": "PrPickupWeapon", "WeaponType": "Shotgun"}],
            "children": [{"name": "Label", "behaviours": [{"type": "TextMesh"}]}]})");
        // Loot and spawner stand far from the spawn points, so the player doesn't touch either by
        // accident.
        json pickup = {{"name", "Loot"}, {"template", "@templates/shotgun_pickup.json"}, {"position", {20, 0, 20}}};
        json spawner = {{"name", "Spawner"}, {"position", {-20, 0, 20}},
                        {"behaviours", {{{"type", "PrItemsSpawner"}, {"items", {"@templates/shotgun_pickup.json"}}, {"timeAfterRespawn", 0.5}}}}};
        // Both levels get the same text, so whatever differs for the player in Level2 was carried
        // over and not set by the scene.
        const std::string level = json{{"objects", {game, {{"name", "Spawns"}, {"children", spawns}}, pickup, spawner}}}.dump();
        files.Write("scenes/Level1.json", level);
        files.Write("scenes/Level2.json", level);
        files.Write("scenes/Profersor.json", R"({"objects": [{"name": "Menu"}]})");
    }
    // The record is reached through a static reference and is made to survive scene loads, so it
    // is dropped here or the next test would start with it.
    void TearDown() override { PrPlayerInfo::Clear(); }

    PrGameSetup* Game() { return world.Find("Game")->GetComponent<PrGameSetup>(); }
    // Null while the player's reference is empty. Slot() doesn't check for that, so call it only
    // with a living player.
    PrTopDownCharInventory* Player() {
        GameObject* go = Game()->actualPlayerPrefabs[0].get();
        return go ? go->GetComponent<PrTopDownCharInventory>() : nullptr;
    }
    PrWeapon* Slot(int i) { return Player()->Weapon[static_cast<size_t>(i)]->GetComponent<PrWeapon>(); }
    // Compares whole lines, not parts of them.
    bool Logged(const std::string& line) {
        for (const auto& l : Log::Lines())
            if (l.text == line) return true;
        return false;
    }
};

TEST_F(CarryOver, TheGameControllerHandsPickupsAndSpawnersTheirSetUp) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("Level1")) << world.scenes().lastError();
    // The spawner waits 0.5 s; 40 frames of 1/60 s are about 0.67 s, enough for its item to
    // appear.
    world.RunFrames(40);
    auto* settings = world.assets().Get<PrPlayerSettings>("settings/lives.json");
    auto* loot = world.Find("Loot")->GetComponent<PrPickupWeapon>();
    // Compared by address: the pickup must hold the very asset the game controller uses, not an
    // equal copy.
    EXPECT_EQ(loot->ColorSetup.get(), settings);
    EXPECT_EQ(loot->weaponNames, (std::vector<std::string>{"Pistol", "Rifle", "Shotgun"}));
    EXPECT_EQ(loot->itemName, "Shotgun");
    EXPECT_EQ(loot->UseText->text, "Shotgun");
    EXPECT_FALSE(loot->UseText->enabled());  // until someone comes near
    auto* spawner = world.Find("Spawner")->GetComponent<PrItemsSpawner>();
    EXPECT_EQ(spawner->settings.get(), settings);
    // The next check goes through this reference, so the test has to stop here if nothing was
    // spawned.
    ASSERT_TRUE(spawner->spawnedItem);
    EXPECT_EQ(spawner->spawnedItem->GetComponent<PrPickupWeapon>()->itemName, "Shotgun");
    // Two shotgun pickups exist by now, the placed one and the spawned one, yet the controller's
    // list holds a single entry.
    EXPECT_EQ(Game()->pickups.size(), 1u);
}

TEST_F(CarryOver, ARunCarriesTheStateARestartResumesAndTheMenuClears) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("Level1")) << world.scenes().lastError();
    world.RunFrames(3);
    EXPECT_TRUE(Logged("player Info NOT found - Saving Info"));
    // Held across the load so that the later comparison can tell a kept record from a new one with
    // equal contents.
    Ref<PrPlayerInfo> record = PrPlayerInfo::player1;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->gameObject().name(), "playerInfo_1");

    // Each value differs from the others and is set before LevelDone, so a mixed-up slot or field
    // would show after the load. Zero grenades also checks that an empty count is carried and not
    // taken for "unset", which would bring back five.
    Slot(0)->ActualBullets = 3;
    Slot(1)->ActualBullets = 7;
    Slot(1)->ActualClips = 2;
    Player()->SetHealth(40);
    Player()->grenadesCount = 0;
    Game()->LevelDone();
    world.RunFrames(3);
    ASSERT_EQ(world.scenes().activeSceneName(), "Level2");
    EXPECT_EQ(PrPlayerInfo::player1.get(), record.get());  // the same record, kept across the load
    EXPECT_TRUE(Logged("Player Info already Found"));
    EXPECT_EQ(Player()->actualWeaponTypes, (std::vector<int>{0, 1}));
    EXPECT_EQ(Slot(0)->ActualBullets, 3);
    EXPECT_EQ(Slot(1)->ActualBullets, 7);
    EXPECT_EQ(Slot(1)->ActualClips, 2);
    EXPECT_EQ(Player()->vitals.health, 40);
    // The bar's x scale is the health fraction: 40 health gives 0.4, so the display follows the
    // restored value too.
    EXPECT_NEAR(Player()->HUDHealthBar->transform().localScale().x, 0.4f, 1e-4f);
    EXPECT_EQ(Player()->grenadesCount, 0);
    EXPECT_FALSE(record->loadPrevSettings);

    // An objective ends here; the player then dies somewhere else.
    Player()->transform().SetPosition({4, 0, 4});
    // The place is taken when the message arrives, so the player has to stand at (4, 0, 4) before
    // it is sent.
    world.Find("Game")->SendMessage(Name("UpdateLastPlayerPosObjective"), 0);
    // Moved on before dying, so that the place of death and the resume point can't be confused.
    Player()->transform().SetPosition({9, 0, 9});
    world.RunFrames(1);
    // Far more than the 40 health left. The death marks the record for resuming and takes one of
    // the three lives.
    Player()->ApplyDamage(1000);
    world.RunFrames(2);
    EXPECT_TRUE(record->loadPrevSettings);
    EXPECT_EQ(record->lives, 2);
    Game()->RestartLvlFromLastObjective(1);
    world.RunFrames(3);
    ASSERT_NE(Player(), nullptr);
    // None of the spawn points lies here, so the position can only come from the objective.
    EXPECT_EQ(Player()->transform().position(), Vec3(4, 0, 4));
    EXPECT_EQ(Game()->livesPerPlayer[0], 2);
    EXPECT_EQ(Player()->vitals.health, 40);  // as the level began

    // The load is asked for here and carried out during the frames that follow.
    world.scenes().LoadScene("Profersor");
    world.RunFrames(3);
    EXPECT_FALSE(PrPlayerInfo::player1);
    // The object has to go as well as the static reference, or it would linger in the menu scene.
    EXPECT_EQ(world.Find("playerInfo_1"), nullptr);
}

}  // namespace
}  // namespace rescate::test
