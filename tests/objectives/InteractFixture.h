/*
 * Builds JSON templates as text, writes them to a temporary asset folder and instantiates them in
 * a small World, so that a test can describe its objects inline and then step frames. Yard owns
 * the folder and the World, and its SetUp writes the weapon files Hero refers to, so it has to run
 * before Hero. Hero and Thing share one counter for file names, and Walk moves the hero and lets
 * the physics notice. PickupListener sits above a pickup and counts the messages that reach it.
 */
#pragma once
// A small yard for the level's interactables: a hero with a pistol and a rifle standing on
// physics (a kinematic capsule tagged "Player"), pickups, spawners, doors and devices built
// from little templates, frames stepped at 60 a second.
#include <gtest/gtest.h>

#include <string>

#include "character/PrTopDownCharInventory.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "support/TempAssets.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {

// Counts what a taken pickup tells the objects above it.
class PickupListener : public Behaviour {
    RESCATE_CLASS(PickupListener, Behaviour)
public:
    int collected = 0;
    int targets = 0;
    void CollectablePickup() { ++collected; }
    void TargetPickedUp() { ++targets; }
};

// Six clips of ten bullets are the capacity the ammunition tests reckon with. The muzzle path
// starts at the template's own root, hence the weapon name in front of it.
inline std::string Gun(const std::string& name, int type) {
    return R"({"name": ")" + name + R"(", "behaviours": [{"type": "PrWeapon", "WeaponName": ")" + name + R"(", "Type": )" +
           std::to_string(type) + R"(, "Bullets": 10, "Clips": 6, "FireRate": 0.1, "ReloadTime": 1,
           "BulletPrefab": "@templates/bullet.json", "ShootFXPos": ")" + name + R"(/Muzzle"}],
           "children": [{"name": "Muzzle", "position": [0, 0, 0.6]}]})";
}

class Yard : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        files.Write("templates/bullet.json", R"({"name": "Bullet", "tag": "Bullets", "behaviours": [{"type": "PrBullet"}]})");
        files.Write("templates/pistol.json", Gun("Pistol", 0));
        files.Write("templates/rifle.json", Gun("Rifle", 1));
        files.Write("templates/shotgun.json", Gun("Shotgun", 2));
        files.Write("settings/weapons.json", R"({"type": "PrWeaponList",
            "weapons": ["@templates/pistol.json", "@templates/rifle.json", "@templates/shotgun.json"]})");
        files.Write("settings/players.json", R"({"type": "PrPlayerSettings", "showPickupText": true})");
    }

    // The hero, standing at `at`, with the given starting weapons.
    PrTopDownCharInventory* Hero(Vec3 at, const std::string& weapons = R"(["@templates/pistol.json", "@templates/rifle.json"])") {
        const std::string path = "templates/hero" + std::to_string(things_++) + ".json";
        // The capsule is 1.8 high and centred 0.9 up, so the hero's position is the point under
        // the feet. The key icons run blue, yellow, red, full, and tests index them in that order.
        // `weapons` is pasted in as it is, so it must be a complete JSON array.
        files.Write(path, R"({"name": "Hero", "tag": "Player", "behaviours": [
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "Rigidbody", "isKinematic": true},
            {"type": "PrTopDownCharInventory", "WeaponListObject": "settings/weapons.json", "InitialWeapons": )" +
                                                weapons + R"(,
             "WeaponR": "Hero/Hand/WeaponR", "WeaponL": "Hero/Hand/WeaponL", "AimTarget": "Hero/Aim",
             "HUDUseHelper": "Hero/HUD/UseHelper", "HUDKeyIcons": ["Hero/HUD/Blue", "Hero/HUD/Yellow", "Hero/HUD/Red", "Hero/HUD/Full"]}],
          "children": [{"name": "Hand", "position": [0.3, 1.2, 0], "children": [{"name": "WeaponR"}, {"name": "WeaponL"}]},
                       {"name": "Aim", "position": [0, 0, 20]},
                       {"name": "HUD", "children": [{"name": "UseHelper", "active": false},
                          {"name": "Blue", "children": [{"name": "N", "behaviours": [{"type": "Text"}]}]},
                          {"name": "Yellow", "children": [{"name": "N", "behaviours": [{"type": "Text"}]}]},
                          {"name": "Red", "children": [{"name": "N", "behaviours": [{"type": "Text"}]}]},
                          {"name": "Full", "children": [{"name": "N", "behaviours": [{"type": "Text"}]}]}]}]})");
        GameObject* go = world.Instantiate(*world.assets().Template(path), at, math::Identity);
        world.RunFrames(3);
        return go->GetComponent<PrTopDownCharInventory>();
    }

    // An object from inline JSON: a trigger box of `half` half-size around it, plus `behaviours`.
    GameObject* Thing(const std::string& name, Vec3 at, const std::string& behaviours, const std::string& children = "[]",
                      const std::string& tag = "") {
        // Templates are read once per path: every thing gets its own file.
        const std::string path = "templates/thing" + std::to_string(things_++) + ".json";
        // The box reaches 0.75 to either side and from the ground to 2 up. `behaviours` follows a
        // comma inside the list, so it needs at least one object and no brackets, while `children`
        // is a whole array.
        files.Write(path, R"({"name": ")" + name + R"(")" + (tag.empty() ? "" : R"(, "tag": ")" + tag + "\"") +
                              R"(, "behaviours": [{"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true}, )" +
                              behaviours + R"(], "children": )" + children + "}");
        GameObject* tmpl = world.assets().Template(path);
        EXPECT_NE(tmpl, nullptr) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        return tmpl ? world.Instantiate(*tmpl, at, math::Identity) : nullptr;
    }

    void Walk(PrTopDownCharInventory* hero, Vec3 to, int frames = 3) {
        // The hero jumps there, touching nothing in between; the frames afterwards let triggers
        // register the change.
        hero->transform().SetPosition(to);
        world.RunFrames(frames);
    }

    // Declared before the world, which is built from its root: members are destroyed in reverse
    // order, so the folder outlives the world.
    TempAssets files;
    World world{{files.root(), 3}};

private:
    int things_ = 0;
};

}  // namespace rescate::test
