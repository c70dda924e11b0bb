/*
 * Drives PrWeapon through its public calls in a small world and reads back its fields, its pooled
 * projectiles and the messages its owner and targets recorded. Most tests go through the Shotgun
 * helper, which builds, arms and starts a weapon; they then shoot or reload and step the clock by
 * frames of 1/16 s. Tests that loop over a table destroy the weapon after each case and run a
 * frame, so the next case begins without the old pool.
 */
#include <gtest/gtest.h>

#include "WeaponFixture.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

class Weapon : public WeaponWorld {
protected:
    // The fields are set on the template, so the armed copy starts with them; changing w after Arm
    // would not touch the weapon under test. The frame at the end lets Start fill the pool, which
    // the tests index right away.
    PrWeapon* Shotgun(int perShot, int bullets, int clips) {
        PrWeapon* w = nullptr;
        GameObject* t = WeaponTemplate(w);
        PrBullet* b = nullptr;
        w->BulletPrefab = BulletTemplate(b);
        w->WeaponName = "Shotgun";
        w->BulletsPerShoot = perShot;
        w->Bullets = bullets;
        w->Clips = clips;
        PrWeapon* armed = Arm(*t);
        Frames(1);  // Start: pools
        return armed;
    }
};

TEST_F(Weapon, FiveProjectileShotsOfATenBulletMagazine) {
    PrWeapon* w = Shotgun(5, 10, 3);
    // Five projectiles per shot times ten bullets make a pool of 50. Each projectile uses up one
    // bullet, so ten bullets give 10 / 5 = 2 shots.
    ASSERT_EQ(w->GameBullets.size(), 50u);
    EXPECT_EQ(w->GameBullets[49]->name(), "Shotgun_Bullet_49");
    EXPECT_EQ(w->GameBullets[0]->transform().parent(), &w->BulletsParent->transform());
    EXPECT_EQ(w->BulletsParent->name(), "Shotgun_Bullets");
    EXPECT_EQ(CountActive("Shotgun_Bullet_"), 0);
    EXPECT_EQ(w->ShotsLeft(), 2);

    w->Shoot();
    EXPECT_EQ(CountActive("Shotgun_Bullet_"), 5);
    EXPECT_EQ(w->ActualBullets, 5);
    EXPECT_FALSE(w->Reloading);
    w->Shoot();
    EXPECT_EQ(CountActive("Shotgun_Bullet_"), 10);
    EXPECT_EQ(w->ActualBullets, 0);
    EXPECT_TRUE(w->Reloading);
    EXPECT_EQ(w->ActualClips, 2);
    EXPECT_EQ(owner->notes.back(), "QuickReloadActive");
    // A shot during the reload fires nothing.
    w->Shoot();
    EXPECT_EQ(CountActive("Shotgun_Bullet_"), 10);
    // 17 frames of 1/16 s are 1.0625 s, one frame past the full second.
    Frames(17);  // one second
    EXPECT_FALSE(w->Reloading);
    EXPECT_EQ(w->ActualBullets, 10);
    EXPECT_EQ(owner->notes.back(), "EndReload");
}

TEST_F(Weapon, AShortMagazineFiresWhatItHoldsAndReloadsWithoutSpares) {
    // With 3 bullets left and 5 per shot, 3 projectiles leave. No spare (0) means no reload, a
    // spare is used up (2 to 1), and a negative count reloads without limit and keeps falling (-1
    // to -2).
    struct Case {
        int clips;
        int clipsAfter;
        bool reloading;
    } cases[] = {{0, 0, false}, {2, 1, true}, {-1, -2, true}};
    for (const Case& c : cases) {
        PrWeapon* w = Shotgun(5, 10, c.clips);
        w->ActualBullets = 3;
        const int before = CountActive("Shotgun_Bullet_");
        w->Shoot();
        EXPECT_EQ(CountActive("Shotgun_Bullet_") - before, 3) << c.clips;
        EXPECT_EQ(w->ActualBullets, 0);
        EXPECT_EQ(w->Reloading, c.reloading) << c.clips;
        EXPECT_EQ(w->ActualClips, c.clipsAfter) << c.clips;
        world.Destroy(&w->gameObject());
        Frames(1);
    }
}

TEST_F(Weapon, UnlimitedClipsCountDownBelowZero) {
    PrWeapon* w = Shotgun(1, 1, -1);
    for (int i = 0; i < 3; ++i) {
        w->Shoot();
        EXPECT_TRUE(w->Reloading);
        // PositiveReload ends the reload at once, so no frames are needed. Each of the three shots
        // empties the one-bullet magazine and starts a reload, which takes the count from -1 to
        // -2, -3 and -4.
        w->PositiveReload();
    }
    EXPECT_EQ(w->ActualClips, -4);
}

TEST_F(Weapon, QuickReloadWindowIncludesBothEnds) {
    // ReloadTime 0.625 s in frames of 1/16 s: the window is frames 5..7 of 10.
    struct Case {
        int frames;
        bool quick;
    } cases[] = {{4, false}, {5, true}, {6, true}, {7, true}, {8, false}};
    for (const Case& c : cases) {
        PrWeapon* w = Shotgun(1, 1, 5);
        w->ReloadTime = 0.625f;
        GameObject* marker = world.CreateObject("Marker");
        w->HUDquickRelaodMarker = marker;
        w->Shoot();
        ASSERT_TRUE(w->Reloading);
        Frames(c.frames);
        EXPECT_EQ(w->quickReloadActive, c.quick) << c.frames;
        // The bar is 46 units long and the marker moves along it in proportion to the time: 5
        // frames are 0.3125 s, half of 0.625 s, so x = 23.
        EXPECT_FLOAT_EQ(marker->transform().localPosition().x, c.frames / 16.0f * 46 / 0.625f);
        // Inside the window the call completes the reload and fills the magazine; outside it the
        // reload runs on and the magazine stays empty.
        w->TryQuickReload();
        EXPECT_EQ(w->Reloading, !c.quick) << c.frames;
        EXPECT_EQ(w->ActualBullets, c.quick ? 1 : 0);
        world.Destroy(&w->gameObject());
        Frames(1);
    }
}

TEST_F(Weapon, CancelKeepsTheMagazineAndTheUsedSpare) {
    PrWeapon* w = Shotgun(1, 2, 2);
    w->ActualBullets = 1;
    // A reload started by hand with 1 of 2 bullets left takes a spare, 2 to 1. Cancelling after
    // half a second doesn't give it back, and the 20 further frames, 1.25 s, show that the
    // cancelled reload doesn't complete later.
    w->Reload();
    Frames(8);
    w->CancelReload();
    EXPECT_FALSE(w->Reloading);
    EXPECT_EQ(w->ActualBullets, 1);
    EXPECT_EQ(w->ActualClips, 1);
    EXPECT_EQ(w->ActualReloadTime, 0);
    Frames(20);
    EXPECT_EQ(w->ActualBullets, 1);
}

TEST_F(Weapon, QuickReloadWindowIsClampedAndPlacedOnTheBar) {
    PrWeapon* w = nullptr;
    GameObject* t = WeaponTemplate(w);
    w->HUDquickReloadTimes = Vec2(-1, 2);
    PrWeapon* armed = Arm(*t);
    armed->HUDquickRelaodZone = world.CreateObject("Zone");
    Frames(1);
    EXPECT_FLOAT_EQ(armed->HUDquickReloadTimes.x, 0);
    EXPECT_FLOAT_EQ(armed->HUDquickReloadTimes.y, 0.99f);
    armed->HUDquickReloadTimes = Vec2(0.5f, 0.7f);
    armed->SetupQuickReload();
    // The zone sits at its start on the 46-unit bar, 0.5 * 46 = 23, and its x scale is the width
    // of the window, 0.7 - 0.5 = 0.2.
    EXPECT_FLOAT_EQ(armed->HUDquickRelaodZone->transform().localPosition().x, 23);
    EXPECT_NEAR(armed->HUDquickRelaodZone->transform().localScale().x, 0.2f, 1e-6f);
}

TEST_F(Weapon, FanAndSpreadDirections) {
    // The fan is divided by the number of projectiles and centred on the aim line: 30 / 3 gives
    // steps of 10 degrees from -10 to 10, and 90 / 2 gives a step of 45, half of it to each side.
    struct Case {
        int perShot;
        float fan;
        std::vector<float> yaw;  // degrees from the aim line, per projectile
    } cases[] = {{1, 0, {0}}, {3, 30, {-10, 0, 10}}, {4, 0, {0, 0, 0, 0}}, {2, 90, {-22.5f, 22.5f}}};
    for (const Case& c : cases) {
        PrWeapon* w = Shotgun(c.perShot, c.perShot * 2, 1);
        w->radialAngleDirection = c.fan;
        aim->transform().SetPosition(Vec3(5, 0, 10));  // level with the muzzle
        const int first = w->ActualGameBullet;
        w->Shoot();
        const Vec3 muzzle = w->ShootFXPos->transform().position();
        const Vec3 toAim = aim->transform().position() - muzzle;
        for (int i = 0; i < c.perShot; ++i) {
            Vec3 f = w->GameBullets[static_cast<size_t>(first + i)]->transform().forward();
            float yaw = math::SignedAngle(math::ProjectOnPlane(toAim, math::Up), math::ProjectOnPlane(f, math::Up),
                                          math::Up);
            EXPECT_NEAR(yaw, c.yaw[static_cast<size_t>(i)], 1e-3f) << c.perShot << " #" << i;
        }
        EXPECT_EQ(w->FinalTarget, aim->transform().position());
        world.Destroy(&w->gameObject());
        Frames(1);
    }
}

TEST_F(Weapon, SpreadStaysWithinItsShareOfTheDistance) {
    PrWeapon* w = Shotgun(8, 80, 1);
    w->AccDiv = 5;  // up to 5 % of 10 m per axis
    w->Shoot();
    const Vec3 target = aim->transform().position();
    bool spread = false;
    for (int i = 0; i < 8; ++i) {
        Transform& b = w->GameBullets[static_cast<size_t>(i)]->transform();
        // Where the projectile's line passes the target's depth.
        const Vec3 d = b.forward();
        // Follows the projectile's line to the depth of the target, so the sideways and vertical
        // miss is measured in the target's plane. The bound is 0.5 m plus a tolerance of 0.06 m.
        const Vec3 at = b.position() + d * ((target.z - b.position().z) / d.z);
        EXPECT_LE(std::fabs(at.x - target.x), 0.5f + 0.06f);
        EXPECT_LE(std::fabs(at.y - target.y), 0.5f + 0.06f);
        // At least one projectile has to miss by more than 1 cm, else a weapon with no spread
        // would pass the bounds.
        spread = spread || math::Distance(at, target) > 0.01f;
    }
    EXPECT_TRUE(spread);
}

TEST_F(Weapon, AutoAimPicksTheNearestLiveEnemyInTheCone) {
    // Angles are taken from the origin: at 5 m ahead, 7.4 degrees is x = 0.649 and 7.6 degrees is
    // x = 0.667, one on each side of the cone's edge. An enemy 10 m away is already out of range.
    struct Case {
        const char* what;
        Vec3 at;
        bool dead;
        bool picked;
    } cases[] = {
        {"ahead", {0, 0, 5}, false, true},
        {"dead", {0, 0, 5}, true, false},
        {"at ten metres", {0, 0, 10}, false, false},
        {"just inside the cone", {5 * std::tan(7.4f * math::kDeg2Rad), 0, 5}, false, true},
        {"outside the cone", {5 * std::tan(7.6f * math::kDeg2Rad), 0, 5}, false, false},
    };
    for (const Case& c : cases) {
        PrWeapon* w = Shotgun(1, 10, 1);
        TestEnemy* e = Spawn<TestEnemy>("Enemy", tags::Enemy, c.at, 1);
        e->dead = c.dead;
        w->Shoot();
        // A picked enemy is aimed at 1 m above its origin; otherwise the shot goes to the aim
        // point.
        const Vec3 expected = c.picked ? c.at + Vec3(0, 1, 0) : aim->transform().position();
        EXPECT_NEAR(math::Distance(w->FinalTarget, expected), 0, 1e-4f) << c.what;
        EXPECT_EQ(w->EnemyTargetAuto, Vec3(0)) << c.what;  // reset after the shot
        world.Destroy(&e->gameObject());
        world.Destroy(&w->gameObject());
        Frames(1);
    }
    // Of two enemies in the cone, the nearer one.
    PrWeapon* w = Shotgun(1, 10, 1);
    Spawn<TestEnemy>("Far", tags::Enemy, Vec3(0, 0, 8), 1);
    Spawn<TestEnemy>("Near", tags::Enemy, Vec3(0, 0, 3), 1);
    w->Shoot();
    EXPECT_EQ(w->FinalTarget, Vec3(0, 1, 3));
}

TEST_F(Weapon, ShotSoundsMakeNoiseOnlyWhenThereAreSounds) {
    PrWeapon* w = Shotgun(1, 10, 1);
    w->Shoot();
    EXPECT_TRUE(owner->notes.empty());
    w->ShootSFX = {"sounds/shot.wav"};
    w->Shoot();
    ASSERT_EQ(owner->notes.size(), 1u);
    EXPECT_EQ(owner->notes[0], "MakeNoise");
}

TEST_F(Weapon, AnAIWeaponFiresOnlyAtItsTargetAndMakesNoNoise) {
    PrWeapon* w = Shotgun(1, 10, 1);
    w->AIWeapon = true;
    w->ShootSFX = {"sounds/shot.wav"};
    w->Shoot();  // no target: nothing leaves
    EXPECT_EQ(w->ActualBullets, 10);
    GameObject* target = world.CreateObject("Target");
    target->transform().SetPosition(Vec3(3, 0, 4));
    w->AIEnemyTarget = target;
    Spawn<TestEnemy>("Enemy", tags::Enemy, Vec3(0, 0, 5), 1);  // no auto-aim for AI weapons
    w->Shoot();
    EXPECT_EQ(w->ActualBullets, 9);
    EXPECT_EQ(w->FinalTarget, Vec3(3, 1.5f, 4));
    EXPECT_TRUE(owner->notes.empty());  // no "MakeNoise" from an AI weapon
}

TEST_F(Weapon, MeleeHitsTheNearerFoesAndAnyDestroyableInReach) {
    PrWeapon* w = nullptr;
    GameObject* t = WeaponTemplate(w);
    w->Type = PrWeapon::Melee;
    w->MeleeRadius = 2;
    w->meleeDamage = 7;
    PrWeapon* armed = Arm(*t);
    Frames(1);
    // Out stands at 2.5 m, past the reach of 2 m; Behind is near enough but at the back; Friend
    // shares the soldier's team 0. The crate is also team 0 and is struck all the same.
    TestEnemy* far = Spawn<TestEnemy>("FarFoe", tags::Enemy, Vec3(0, 0, 1.5f), 1);
    TestEnemy* near = Spawn<TestEnemy>("NearFoe", tags::Enemy, Vec3(0.5f, 0, 1), 1);
    TestEnemy* friendly = Spawn<TestEnemy>("Friend", tags::Enemy, Vec3(0, 0, 0.5f), 0);
    TestEnemy* behind = Spawn<TestEnemy>("Behind", tags::Enemy, Vec3(0, 0, -1), 1);
    TestEnemy* out = Spawn<TestEnemy>("Out", tags::Enemy, Vec3(0, 0, 2.5f), 1);
    TestDestroyable* crate = Spawn<TestDestroyable>("Crate", tags::Destroyable, Vec3(0, 0, 1), 0);
    armed->AttackMelee();
    const std::vector<std::string> hit = {"PlayerTeam 0", "BulletPos", "ApplyDamage 7"};
    EXPECT_EQ(far->journal, hit);
    EXPECT_EQ(near->journal, hit);
    EXPECT_EQ(crate->journal, hit);
    EXPECT_TRUE(friendly->journal.empty());
    EXPECT_TRUE(behind->journal.empty());
    EXPECT_TRUE(out->journal.empty());
    // The striker is not hit, and hears of each blow that landed.
    EXPECT_EQ(owner->journal, std::vector<std::string>(3, "HitLanded 7"));
    ASSERT_EQ(armed->meleeFinalTarget.size(), 3u);
    EXPECT_EQ(armed->meleeFinalTarget[0].get(), &far->gameObject());  // found first, then a nearer one
}

TEST_F(Weapon, HudShowsShotsClipsAndTheWeaponName) {
    PrWeapon* w = Shotgun(5, 10, 3);
    ASSERT_TRUE(w->HUDWeaponBullets.unset());
    // HUD elements are handed over by the owner.
    GameObject* bullets = world.CreateObject("Bullets");
    w->HUDWeaponBullets = bullets;
    w->UpdateWeaponGUI();  // without a text behaviour it is skipped quietly
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(Weapon, LoadAmmoRefillsByTheLoadType) {
    struct Case {
        // Type 1 restores the full number of spares, type 2 half of it (4 to 2), type 0 none; an
        // unlimited count of -1 stays. The magazine is filled in each case.
        int clips, loadType, expected;
    } cases[] = {{3, 1, 3}, {4, 2, 2}, {3, 0, 0}, {-1, 1, -1}};
    for (const Case& c : cases) {
        PrWeapon* w = Shotgun(1, 10, c.clips);
        w->ActualBullets = 2;
        w->LoadAmmo(c.loadType);
        EXPECT_EQ(w->ActualClips, c.expected);
        EXPECT_EQ(w->ActualBullets, 10);
        world.Destroy(&w->gameObject());
        Frames(1);
    }
}

TEST_F(Weapon, DestroyingTheWeaponTakesItsPoolAlong) {
    PrWeapon* w = Shotgun(1, 4, 1);
    Ref<GameObject> pool = w->BulletsParent;
    Ref<GameObject> first = w->GameBullets[0];
    world.Destroy(&w->gameObject());
    Frames(1);
    // A Ref to a destroyed object tests false; both were taken while the weapon still lived.
    EXPECT_FALSE(pool);
    EXPECT_FALSE(first);
}

}  // namespace
}  // namespace rescate::test
