/*
 * Runs the stored weapon assets through a real World: one test loads the weapon list and checks
 * each template against a fixed table, the other fires a rocket at a wall and follows it to the
 * explosion. Both clear the log capture first and read it at the end, so a problem that was merely
 * logged as an error fails the test as well. A weapon builds its projectiles during a frame, so a
 * frame has to run before the shot.
 */
#include <gtest/gtest.h>

#include "records/PrWeaponList.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeaponLaserBeam.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {
namespace {

TEST(WeaponContent, TheListHoldsTheWeaponsInWeaponNumberOrder) {
    Log::ClearCapture();
    World world;
    auto* list = world.assets().Get<PrWeaponList>("settings/WeaponList.json");
    ASSERT_NE(list, nullptr);
    struct Entry {
        const char* name;
        PrWeapon::WT type;
    } expected[] = {{"Pistol", PrWeapon::Pistol},
                    {"Rifle", PrWeapon::Rifle},
                    {"Shotgun", PrWeapon::Rifle},
                    {"RocketLauncher", PrWeapon::RocketLauncher},
                    {"Knife", PrWeapon::Melee},
                    {"SMG", PrWeapon::Rifle},
                    {"Magnum", PrWeapon::Pistol},
                    {"AutoShotgun", PrWeapon::Rifle},
                    {"Sniper", PrWeapon::Rifle},
                    {"Carbine", PrWeapon::Rifle},
                    {"LaserRifle", PrWeapon::Laser}};
    // The sizes must agree before the loop, which indexes the list by the table's positions; a
    // shorter list would be read past its end.
    ASSERT_EQ(list->weapons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        GameObject* t = list->weapons[i].get();
        ASSERT_NE(t, nullptr) << i;
        auto* w = t->GetComponent<PrWeapon>();
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->WeaponName, expected[i].name);
        EXPECT_EQ(w->Type, expected[i].type) << i;
        EXPECT_TRUE(w->ShootFXPos) << i;
        // A laser weapon is checked for a beam and a hit effect in place of a projectile; a melee
        // weapon falls through both branches and needs just the ShootFXPos tested above.
        if (w->Type == PrWeapon::Laser) {
            ASSERT_TRUE(w->laserBeamPrefab) << i;
            EXPECT_NE(w->laserBeamPrefab->GetComponent<PrWeaponLaserBeam>(), nullptr) << i;
            EXPECT_TRUE(w->laserHitVFX && w->ShootFXLight && w->LaserSight) << i;
        } else if (w->Type != PrWeapon::Melee) {
            ASSERT_TRUE(w->BulletPrefab) << i;
            EXPECT_NE(w->BulletPrefab->GetComponent<PrBullet>(), nullptr) << i;
            EXPECT_TRUE(w->ShootFXLight && w->LaserSight) << i;
        }
    }
    for (const LogLine& l : Log::Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(WeaponContent, ARocketFromTheTemplatesBlowsUpOnAWall) {
    Log::ClearCapture();
    World world;
    GameObject* wall = world.CreateObject("Wall");
    wall->transform().SetPosition(Vec3(0, 1, 8));
    // The box is 1 m deep and centred on z = 8, so its near face is at z = 7.5.
    wall->AddComponent<BoxCollider>()->SetSize(Vec3(6, 3, 1));
    GameObject* soldier = world.CreateObject("Soldier");
    GameObject* aim = world.CreateObject("Aim");
    aim->transform().SetPosition(Vec3(0, 1, 8));
    GameObject* t = world.assets().Template("templates/weapons/RocketLauncher.json");
    ASSERT_NE(t, nullptr);
    auto* w = world.Instantiate(*t, Vec3(0, 1, 0), math::Identity, &soldier->transform())->GetComponent<PrWeapon>();
    w->Player = soldier;
    w->ShootTarget = aim;
    world.RunFrames(1);
    ASSERT_EQ(w->GameBullets.size(), 1u);
    w->Shoot();
    EXPECT_TRUE(w->Reloading);
    world.RunFrames(60);
    // The rocket goes inactive rather than being destroyed, as it belongs to the weapon's pool, so
    // GameBullets[0] can still be read here.
    EXPECT_FALSE(w->GameBullets[0]->activeSelf());
    EXPECT_NE(world.Find("Explosion(Clone)"), nullptr);
    EXPECT_NE(world.Find("Wall/ScorchDecal(Clone)"), nullptr);
    // The soldier here has no inventory to hear the shot: the one error is that.
    EXPECT_EQ(Log::Count("SendMessage MakeNoise has no receiver!"), 1u);
    for (const LogLine& l : Log::Lines()) {
        if (l.text == "SendMessage MakeNoise has no receiver!") continue;
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
}

}  // namespace
}  // namespace rescate::test
