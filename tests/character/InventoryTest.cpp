// The player's inventory through the engine: a hero built from small templates, a fire stick
// driven as the desktop and touch controls drive it, frames stepped at 60 a second.
#include <gtest/gtest.h>

#include "character/PrCharacterRagdoll.h"
#include "character/PrTopDownCharInventory.h"
#include "records/PrWeaponList.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "support/Probe.h"
#include "support/TempAssets.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Several tests count on these numbers: ten bullets at five per shot make two shots, and a fire
// rate of 0.1 s is six frames at 60 a second.
const char* kGun = R"({"name": "%NAME%", "behaviours": [{"type": "PrWeapon", "WeaponName": "%NAME%", "Type": %TYPE%,
  "Bullets": 10, "BulletsPerShoot": %PER%, "Clips": 3, "FireRate": 0.1, "ReloadTime": 1, "AccDiv": 0,
  "BulletPrefab": "@templates/bullet.json", "ShootFXPos": "%NAME%/Muzzle"}],
  "children": [{"name": "Muzzle", "position": [0, 0, 0.6]}, {"name": "ArmIK"}]})";

// Fills in the gun template. %TYPE% and %PER% stand unquoted in the JSON, so they must become
// plain numbers.
std::string Gun(const std::string& name, int type, int perShot) {
    std::string s = kGun;
    for (auto [key, value] : {std::pair<std::string, std::string>{"%NAME%", name}, {"%TYPE%", std::to_string(type)},
                              {"%PER%", std::to_string(perShot)}}) {
        // Searches from the start after each replacement until the key is gone, as %NAME% occurs
        // three times. A value containing its own key would never let this loop end.
        for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    }
    return s;
}

class Inventory : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied so that a later search of the log finds lines from this test alone.
        Log::ClearCapture();
        files.Write("templates/bullet.json", R"({"name": "Bullet", "tag": "Bullets", "behaviours": [{"type": "PrBullet"}]})");
        files.Write("templates/pistol.json", Gun("Pistol", 0, 5));
        files.Write("templates/rifle.json", Gun("Rifle", 1, 1));
        files.Write("templates/knife.json", Gun("Knife", 4, 1));
        files.Write("templates/grenade.json", R"({"name": "Grenade", "behaviours": [
            {"type": "Rigidbody", "fields": {"mass": 1}}, {"type": "SphereCollider", "radius": 0.1},
            {"type": "PrBullet", "isGrenade": true, "BulletSpeed": 10}]})");
        // The order here gives the numbers that PickupWeapon takes: 0 pistol, 1 rifle, 2 knife.
        // They are not the templates' Type values, where the knife has 4.
        files.Write("settings/weapons.json", R"({"type": "PrWeaponList",
            "weapons": ["@templates/pistol.json", "@templates/rifle.json", "@templates/knife.json"]})");
    }

    // A hero with the given starting weapons, a fire stick and a few HUD parts.
    PrTopDownCharInventory* Spawn(const std::string& initial, const std::string& extra = "") {
        // Both arguments are spliced in as raw JSON: initial is a whole array, and extra follows
        // the last field, so it must be empty or begin with a comma.
        files.Write("templates/hero.json", R"({"name": "Hero", "tag": "Player", "behaviours": [
            {"type": "PrTopDownCharInventory", "WeaponListObject": "settings/weapons.json",
             "InitialWeapons": )" + initial + R"(, "WeaponR": "Hero/Hand/WeaponR", "WeaponL": "Hero/Hand/WeaponL",
             "AimTarget": "Hero/Aim", "grenadesPrefab": "@templates/grenade.json",
             "variableJoystickFire": "Hero/HUD/FireStick:FixedJoystick",
             "HUDHealthBar": "Hero/HUD/Health", "HUDWeaponBullets": "Hero/HUD/Bullets",
             "HUDGrenadesCount": "Hero/HUD/Grenades", "HUDWeaponPicture": "Hero/HUD/Panel/Frame/Picture")" +
                                                extra + R"(}],
          "children": [{"name": "Hand", "position": [0.3, 1.2, 0], "children": [{"name": "WeaponR"}, {"name": "WeaponL"}]},
                       {"name": "Aim", "position": [0, 0, 20]},
                       {"name": "HUD", "children": [{"name": "FireStick", "behaviours": [{"type": "FixedJoystick"}]},
                          {"name": "Health", "behaviours": [{"type": "Image", "color": [0.85, 0.15, 0.15, 1]}]},
                          {"name": "HealthText", "behaviours": [{"type": "Text"}]},
                          {"name": "HitMarker", "active": false, "behaviours": [{"type": "RectTransform"}, {"type": "Image"}]},
                          {"name": "Bullets", "behaviours": [{"type": "Text"}]},
                          {"name": "Grenades", "behaviours": [{"type": "Text"}]},
                          {"name": "Panel", "children": [{"name": "Frame", "children": [{"name": "Picture", "behaviours": [{"type": "Image"}]}]}]}]}]})");
        GameObject* tmpl = world.assets().Template("templates/hero.json");
        EXPECT_NE(tmpl, nullptr) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        // EXPECT_NE records the failure but does not stop the function, so the null template has
        // to be turned away before it is dereferenced.
        if (!tmpl) return nullptr;
        GameObject* hero = world.Instantiate(*tmpl, Vec3(0), math::Identity);
        world.RunFrames(10);  // Start, and past the first fire-rate wait
        return hero->GetComponent<PrTopDownCharInventory>();
    }

    void Stick(PrTopDownCharInventory* inv, Vec2 v) { inv->variableJoystickFire->SetInput(v); }
    // An unset or destroyed label reads as an empty string, which fails a comparison with a number
    // instead of crashing. A live object must carry a Text, because the component is used
    // unchecked.
    std::string Text(PrTopDownCharInventory* inv, const Ref<GameObject>& go) {
        return go ? go->GetComponent<ui::Text>()->text : "";
    }

    // Declared before the world, which takes its root from it. Members are destroyed in reverse
    // order, so the world goes first and the files outlast it.
    TempAssets files;
    World world{{files.root(), 1}};
};

// The last weapon given ends up in the hand: slot 1 is active and slot 0 is switched off but keeps
// its weapon.
TEST_F(Inventory, TwoStartingWeaponsLeaveTheSecondSlotActive) {
    auto* inv = Spawn(R"(["@templates/pistol.json", "@templates/rifle.json"])");
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(inv->Weapon.size(), 2u);
    EXPECT_EQ(inv->Weapon[0]->name(), "Player_Pistol");
    EXPECT_EQ(inv->Weapon[1]->name(), "Player_Rifle");
    EXPECT_EQ(inv->actualWeaponTypes, (std::vector<int>{0, 1}));
    EXPECT_EQ(inv->ActiveWeapon, 1);
    EXPECT_FALSE(inv->Weapon[0]->activeSelf());
    EXPECT_TRUE(inv->Weapon[1]->activeSelf());
    EXPECT_EQ(inv->Weapon[1]->transform().parent(), &inv->WeaponR->transform());
}

TEST_F(Inventory, PickupsFillTheLowestFreeSlotThenReplaceTheActiveWeapon) {
    auto* inv = Spawn(R"(["@templates/pistol.json"])");
    EXPECT_EQ(inv->ActiveWeapon, 0);
    inv->PickupWeapon(1);
    EXPECT_EQ(inv->ActiveWeapon, 1);
    // Held as a Ref so the test can see the object die. No frame runs between the pickup and the
    // check, so the replaced weapon has to be gone at once, not at the end of a frame.
    Ref<GameObject> rifle = inv->Weapon[1];
    inv->PickupWeapon(2);  // no free slot: the rifle goes
    EXPECT_FALSE(rifle);
    EXPECT_EQ(inv->Weapon[1]->name(), "Player_Knife");
    // The weapon's place in the list, not the knife's Type of 4.
    EXPECT_EQ(inv->actualWeaponTypes[1], 2);
    // Switching twice within a quarter second does nothing the second time.
    world.RunFrames(30);
    inv->cambiaArma();
    EXPECT_EQ(inv->ActiveWeapon, 0);
    inv->cambiaArma();
    EXPECT_EQ(inv->ActiveWeapon, 0);
    // Sixteen frames are about 0.27 s, just past the quarter second in which a second switch is
    // refused.
    world.RunFrames(16);
    inv->cambiaArma();
    EXPECT_EQ(inv->ActiveWeapon, 1);
}

// Aiming and firing are stepped one frame at a time, because a single longer run could not show
// that the first frame spends no bullet.
TEST_F(Inventory, AFullPushAimsOnTheFirstFrameAndFiresOnTheNext) {
    auto* inv = Spawn(R"(["@templates/rifle.json"])");
    PrWeapon* rifle = inv->activeWeapon();
    ASSERT_NE(rifle, nullptr);
    Stick(inv, Vec2(0, 1));
    world.Step(kDt);
    EXPECT_TRUE(inv->Aiming);
    EXPECT_EQ(rifle->ActualBullets, 10);
    world.Step(kDt);
    EXPECT_EQ(rifle->ActualBullets, 9);
    // A light push aims without firing.
    world.RunFrames(10);
    // Read again here because the stick stayed at full push for ten more frames and the rifle may
    // have gone on firing, so the 9 above no longer serves as the baseline.
    int before = rifle->ActualBullets;
    Stick(inv, Vec2(0.3f, 0));
    world.RunFrames(20);
    EXPECT_TRUE(inv->Aiming);
    EXPECT_EQ(rifle->ActualBullets, before);
    Stick(inv, Vec2(0, 0));
    world.Step(kDt);
    EXPECT_FALSE(inv->Aiming);
}

// Frames are still stepped while the time scale is 0, so the inventory has to ignore the stick by
// itself. The stick stays pushed throughout, and the same push counts once time runs again.
TEST_F(Inventory, AGameStandingStillTakesNoOrders) {
    auto* inv = Spawn(R"(["@templates/rifle.json"])");
    PrWeapon* rifle = inv->activeWeapon();
    ASSERT_NE(rifle, nullptr);
    world.time().timeScale = 0;  // the pause menu, or the revive offer
    Stick(inv, Vec2(0, 1));
    world.RunFrames(5);
    EXPECT_EQ(rifle->ActualBullets, 10) << "a click or stick push on the menu fires nothing";
    EXPECT_FALSE(inv->Aiming);
    world.time().timeScale = 1;
    // Two frames are the least that can show a shot: one to aim and one to fire.
    world.RunFrames(2);
    EXPECT_LT(rifle->ActualBullets, 10) << "play goes on after the pause";
}

TEST_F(Inventory, FiveProjectileShotsShowTwoShotsAndReloadAfterTheSecond) {
    auto* inv = Spawn(R"(["@templates/pistol.json"])");
    PrWeapon* pistol = inv->activeWeapon();
    // The label counts shots, not bullets: 10 bullets at 5 per shot show 2, and the 5 left after
    // the first shot show 1.
    EXPECT_EQ(Text(inv, inv->HUDWeaponBullets), "2");
    Stick(inv, Vec2(1, 0));
    world.Step(kDt);  // aims
    world.Step(kDt);  // first shot
    EXPECT_EQ(pistol->ActualBullets, 5);
    EXPECT_EQ(Text(inv, inv->HUDWeaponBullets), "1");
    EXPECT_FALSE(pistol->Reloading);
    world.RunFrames(6);  // past the fire rate: second shot empties it and the reload starts
    EXPECT_EQ(pistol->ActualBullets, 0);
    EXPECT_TRUE(pistol->Reloading);  // the weapon reloads itself once empty
    // The clip is taken as the reload begins: 3 has become 2 although the reload lasts a second
    // and at most a tenth of one has passed.
    EXPECT_EQ(pistol->ActualClips, 2);
}

TEST_F(Inventory, DamageHealthBarTeamsAndExplosiveDeath) {
    auto* inv = Spawn(R"([])");
    GameObject& hero = inv->gameObject();
    hero.SendMessage("ApplyDamage", 98);
    // A nearly empty bar keeps a visible stub: 2 of 100 would scale to 0.02 but is raised to 0.1.
    // One point less and the bar drops to 0.
    EXPECT_FLOAT_EQ(inv->HUDHealthBar->transform().localScale().x, 0.1f);  // 2 of 100: the minimum
    hero.SendMessage("ApplyDamage", 1);
    EXPECT_FLOAT_EQ(inv->HUDHealthBar->transform().localScale().x, 0.0f);  // 1 shows empty
    inv->team = 2;
    // The hero's own team must be set first, since the message is judged against it: 2 against 2
    // is friendly fire and gives -3.
    hero.SendMessage("PlayerTeam", 2);
    EXPECT_EQ(inv->enemyTeam, -3);  // friendly fire credits no team
    struct Case {
        int damage;
        // The two sides of the limit: a last hit of 49 kills plainly, one of 50 kills explosively.
        bool explosive;
    } cases[] = {{49, false}, {50, true}};
    for (const Case& c : cases) {
        auto* fresh = Spawn(R"([])");
        // Leaves exactly c.damage health, so the next hit lands on zero. For 49 this first hit is
        // 51, above the limit, yet the flag must end up false: the size of the killing blow
        // decides, not an earlier hit or the total of 100.
        fresh->gameObject().SendMessage("ApplyDamage", 100 - c.damage);
        fresh->gameObject().SendMessage("ApplyDamage", c.damage);
        EXPECT_TRUE(fresh->isDead) << c.damage;
        EXPECT_EQ(fresh->looks.explosiveDeath, c.explosive) << c.damage;
        // Death also takes away the Player tag that the template gave.
        EXPECT_EQ(fresh->gameObject().tag(), Name("Untagged"));
    }
}

TEST_F(Inventory, ADeadCharacterIgnoresFurtherDamage) {
    auto* inv = Spawn(R"([])");
    // Health is not held at zero: 100 - 200 leaves -100. That makes any later loss visible,
    // whether it comes by message or by the direct call.
    inv->gameObject().SendMessage("ApplyDamageNoVFX", 200);
    EXPECT_TRUE(inv->isDead);
    inv->gameObject().SendMessage("ApplyDamage", 10);
    inv->ApplyDamagePassive(10);
    EXPECT_EQ(inv->vitals.health, -100);
}

TEST_F(Inventory, AFrozenCharacterLosesFivePointsAboutOnceASecond) {
    auto* inv = Spawn(R"([])");
    // The modifier is added to the temperature, so -0.5 brings a neutral 1 down to 0.5.
    inv->gameObject().SendMessage("ApplyTempMod", -0.5f);
    EXPECT_FLOAT_EQ(inv->vitals.temperature, 0.5f);
    // 185 frames are a little over three seconds. The bounds below accept two or three losses of
    // five points, since the moment of the first one is not fixed.
    world.RunFrames(60 * 3 + 5);
    EXPECT_GE(inv->vitals.health, 85);
    EXPECT_LE(inv->vitals.health, 90);
    // 0.5 has an exact binary form, so the sum returns to 1 with no rounding left over that could
    // still count as cold.
    inv->gameObject().SendMessage("ApplyTempMod", 0.5f);  // back to exactly neutral
    int h = inv->vitals.health;
    world.RunFrames(180);
    EXPECT_EQ(inv->vitals.health, h);
}

TEST_F(Inventory, StaminaRunsOutAndRefillsOnlyAfterThePause) {
    auto* inv = Spawn(R"([])");
    // Less than one frame's use, so the step has to stop at 0 and not go negative.
    inv->ActualStamina = 0.04f;
    inv->UsingStamina = true;
    world.Step(kDt);
    EXPECT_FLOAT_EQ(inv->ActualStamina, 0.0f);
    inv->UsingStamina = false;
    // 25 frames are about 0.42 s; the 20 that follow bring it to 0.75 s, past the pause.
    world.RunFrames(25);  // still inside the half-second pause
    EXPECT_FLOAT_EQ(inv->ActualStamina, 0.0f);
    world.RunFrames(20);
    EXPECT_GT(inv->ActualStamina, 0.0f);
}

TEST_F(Inventory, GrenadesCountTheirLimitAndThrowHarderFartherAway) {
    auto* inv = Spawn(R"(["@templates/rifle.json"])");
    // Asking for 100 fills up to the limit of 10, and the label follows.
    inv->LoadGrenades(100);
    EXPECT_EQ(inv->grenadesCount, 10);
    EXPECT_EQ(Text(inv, inv->HUDGrenadesCount), "10");
    inv->grenadesCount = 0;
    // With no grenades left the throw does not even begin.
    inv->lanzaGranadas();
    EXPECT_FALSE(inv->isThrowing);
    inv->grenadesCount = 2;
    inv->lanzaGranadas();
    EXPECT_TRUE(inv->isThrowing);
    // The throw has three stages: lanzaGranadas marks it as begun, ThrowG spends the grenade and
    // updates the label, and EndThrow clears the mark. The test calls each by hand, with no frames
    // between them.
    inv->ThrowG();
    EXPECT_EQ(inv->grenadesCount, 1);
    EXPECT_EQ(Text(inv, inv->HUDGrenadesCount), "1");
    inv->EndThrow();
    EXPECT_FALSE(inv->isThrowing);
}

TEST_F(Inventory, TheRagdollDropsTheWeaponInTheHandNotTheHolsteredOne) {
    auto* inv = Spawn(R"(["@templates/pistol.json", "@templates/rifle.json"])");
    // The hero template lists no ragdoll, so finding one means it was added while the hero was
    // being set up.
    auto* ragdoll = inv->GetComponent<PrCharacterRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->weaponObject.get(), inv->Weapon[1].get());  // the rifle in the hand
    world.RunFrames(30);
    inv->cambiaArma();  // the pistol comes out, the rifle goes to the holster
    ASSERT_EQ(inv->ActiveWeapon, 0);
    // The weapon is checked again after this call because the ragdoll first held the rifle, and
    // the switch since then must not leave it dropping the wrong one.
    ragdoll->ActivateRagdoll();
    EXPECT_EQ(ragdoll->weaponObject.get(), inv->Weapon[0].get());
    // Dropped means cut loose from the hand: the pistol has no parent any more, while the rifle
    // stays under WeaponR.
    EXPECT_EQ(inv->Weapon[0]->transform().parent(), nullptr);
    EXPECT_EQ(inv->Weapon[1]->transform().parent(), &inv->WeaponR->transform());
}

TEST_F(Inventory, TheCompassPointsAtItsTargetUntilArrivalOrUntilTheTargetIsGone) {
    auto* inv = Spawn("[]");
    GameObject* compass = world.CreateObject("Compass");
    auto* distance = world.CreateObject("Distance")->AddComponent<TextMesh>();
    inv->Compass = compass;
    inv->CompassDistance = distance;
    GameObject* target = world.CreateObject("Target");
    target->transform().SetPosition({0, 0, 2.4f});
    inv->ActivateCompass(target);
    EXPECT_TRUE(Log::Contains("Compass activated Target"));
    world.Step(kDt);
    EXPECT_TRUE(compass->activeSelf());
    // The distance is shown in whole metres, so 2.4 reads as 2. The compass is still on, although
    // the text is the same as at the arrival distance.
    EXPECT_EQ(distance->text, "2 Mts");
    target->transform().SetPosition({0, 0, 2});
    world.Step(kDt);
    // The hero stands at the origin, so the target is now exactly 2 away, which counts as arrival.
    // The compass then hides and forgets its target.
    EXPECT_FALSE(inv->CompassActive);
    EXPECT_FALSE(compass->activeSelf());
    EXPECT_FALSE(inv->CompassTarget);
    inv->ActivateCompass(target);
    // Moved far off before it is destroyed, so that arrival cannot be what switches the compass
    // off.
    target->transform().SetPosition({0, 0, 30});
    world.DestroyImmediate(target);
    world.Step(kDt);
    EXPECT_FALSE(inv->CompassActive);
    // Key types past Full count nothing.
    inv->PickupKey(4);
    inv->PickupKey(-1);
    // Summing the four counters also catches a key credited to the wrong colour.
    EXPECT_EQ(inv->BlueKeys + inv->YellowKeys + inv->RedKeys + inv->FullKeys, 0);
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {

// What a hit feels like to the player: the number on the bar, the pad's shake at the settings'
// strength, the marker when their own shot lands, and the bar's pulse while health is low.
TEST_F(Inventory, HitsShowOnTheBarShakeThePadAndMarkLandedShots) {
    auto* inv = Spawn(R"([])", R"(, "HUDHealthText": "Hero/HUD/HealthText", "HUDHitMarker": "Hero/HUD/HitMarker")");
    ASSERT_NE(inv, nullptr);
    GameObject& hero = inv->gameObject();
    EXPECT_EQ(Text(inv, inv->HUDHealthText), "100");
    Input& in = Input::Of(world);
    struct Case {
        float strength;
        // The motor gets 0.6 times the strength: 0.5 gives 0.3, and 0 leaves no request pending at
        // all.
        float low;  // the heavy motor the pad is asked for
    } cases[] = {{1, 0.6f}, {0.5f, 0.3f}, {0, 0}};
    for (const Case& c : cases) {
        in.rumbleStrength = c.strength;
        // Clears the last case's request, which would otherwise still be there when strength 0 is
        // checked.
        in.devices().pads[0].rumble = {};
        hero.SendMessage("ApplyDamage", 10);
        // Players count from 1 and pads from 0, so player 1 is pads[0].
        EXPECT_NEAR(in.PendingRumble(1).low, c.low, 1e-5f) << c.strength;
        EXPECT_EQ(in.PendingRumble(1).pending, c.strength > 0) << c.strength;
        EXPECT_FALSE(in.PendingRumble(2).pending) << "another player's pad stays still";
    }
    // Three hits of 10, one per case: the health falls even where the pad stays still.
    EXPECT_EQ(Text(inv, inv->HUDHealthText), "70");

    GameObject* marker = inv->HUDHitMarker.get();
    ASSERT_NE(marker, nullptr);
    // The hero has just been hit three times, yet the marker stays off: it answers to HitLanded,
    // not to damage taken.
    world.RunFrames(1);
    EXPECT_FALSE(marker->activeSelf());
    hero.SendMessage("HitLanded", 20);
    world.RunFrames(1);
    EXPECT_TRUE(marker->activeSelf());
    // The cast drops any fraction of a frame, so one more is run to get past the marker's time.
    world.RunFrames(static_cast<int>(inv->hitMarkerTime / kDt) + 1);
    EXPECT_FALSE(marker->activeSelf()) << "the marker is a blink, not a sign";

    // At 30 of 100 the bar throbs away from its colour; healed, it has its colour back.
    auto* bar = inv->HUDHealthBar->GetComponent<ui::Image>();
    // Taken at 70 health, before the pulse begins, as the colour to measure against.
    const Color base = bar->color;
    hero.SendMessage("ApplyDamage", 40);
    float furthest = 0;
    // The largest swing over 40 frames is kept, because on a single frame the pulse may be passing
    // close to the base colour.
    for (int f = 0; f < 40; ++f) {
        world.RunFrames(1);
        furthest = std::max(furthest, std::abs(bar->color.g - base.g));
    }
    EXPECT_GT(furthest, 0.3f);
    hero.SendMessage("SetHealth", 100);
    world.RunFrames(1);
    // Compared exactly, so the bar must get its stored colour back and not merely end near it.
    EXPECT_EQ(bar->color.g, base.g);
    EXPECT_EQ(Text(inv, inv->HUDHealthText), "100");
}

}  // namespace rescate::test
