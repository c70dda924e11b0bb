// Pickups and item spawners through the engine: the hero takes a pickup only with the use
// button while it stands in the pickup's trigger; each kind acts on the hero.
#include "objectives/InteractFixture.h"

#include "objectives/PrItemsSpawner.h"
#include "objectives/PrPickupAmmo.h"
#include "objectives/PrPickupObject.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"

namespace rescate::test {

// These names have to match the messages the pickup sends upwards, or both counters would stay at
// zero.
RESCATE_REFLECT(PickupListener) {
    r.message<&PickupListener::CollectablePickup>("CollectablePickup").message<&PickupListener::TargetPickedUp>("TargetPickedUp");
}

namespace {

using Pickups = Yard;

// Puts each kind through the same sequence: a press out of reach, standing in the trigger without
// pressing, then a press inside it. Only the last may take the pickup. Every case builds a new
// hero and a new pickup, so changes to the inventory do not carry over.
TEST_F(Pickups, EachKindActsOnlyWhenTakenWithTheUseButtonInItsTrigger) {
    // `before` may be null when the starting state needs no change; `check` is called without a
    // test and must be set. `shown` is the label expected above the pickup.
    struct Case {
        const char* name;
        std::string behaviour;
        std::function<void(PrTopDownCharInventory&)> before;
        std::function<void(PrTopDownCharInventory&)> check;
        const char* shown;
    } cases[] = {
        {"Medium ammo: the active rifle gets half its six clips and a full magazine", R"({"type": "PrPickupAmmo", "LoadType": "Medium"})",
         [](PrTopDownCharInventory& h) { h.activeWeapon()->ActualBullets = 2; h.activeWeapon()->ActualClips = 0; },
         [](PrTopDownCharInventory& h) {
             // The rifle starts this case with no clips and 2 bullets. Half of 6 clips is 3, and
             // the magazine is filled to its 10.
             EXPECT_EQ(h.activeWeapon()->ActualClips, 3);
             EXPECT_EQ(h.activeWeapon()->ActualBullets, 10);
             EXPECT_EQ(h.Weapon[0]->GetComponent<PrWeapon>()->ActualClips, 6);  // the holstered pistol keeps its own
         },
         "Medium Ammo"},
        {"Small ammo rounds six clips down to one", R"({"type": "PrPickupAmmo", "LoadType": "Small"})",
         [](PrTopDownCharInventory& h) { h.activeWeapon()->ActualClips = 0; },
         [](PrTopDownCharInventory& h) { EXPECT_EQ(h.activeWeapon()->ActualClips, 1); }, "Small Ammo"},
        {"Full ammo fills the clips", R"({"type": "PrPickupAmmo", "LoadType": "Full"})",
         [](PrTopDownCharInventory& h) { h.activeWeapon()->ActualClips = 1; h.activeWeapon()->ActualBullets = 0; },
         [](PrTopDownCharInventory& h) {
             // Starting from one clip the result is 6, not 7: the clips are filled to the weapon's
             // capacity, not added on top.
             EXPECT_EQ(h.activeWeapon()->ActualClips, 6);
             EXPECT_EQ(h.activeWeapon()->ActualBullets, 10);
         },
         "Full Ammo"},
        {"Grenades stop at the maximum", R"({"type": "PrPickupGrenades", "quantity": 3})",
         [](PrTopDownCharInventory& h) { h.maxGrenades = 5; h.grenadesCount = 4; },
         [](PrTopDownCharInventory& h) { EXPECT_EQ(h.grenadesCount, 5); }, "Grenades x3"},
        {"A health pack restores full health, no more", R"({"type": "PrPickupHealth"})",
         [](PrTopDownCharInventory& h) { h.SetHealth(30); },
         [](PrTopDownCharInventory& h) { EXPECT_EQ(h.vitals.health, h.vitals.maxHealth); }, "Health Pack"},
        {"A red key counts a red key and shows its icon", R"({"type": "PrPickupKey", "KeyType": "Red"})", nullptr,
         [](PrTopDownCharInventory& h) {
             EXPECT_EQ(h.RedKeys, 1);
             EXPECT_EQ(h.BlueKeys + h.YellowKeys + h.FullKeys, 0);
             // Index 2 is red and 0 is blue, following the order of HUDKeyIcons in the hero's
             // template.
             EXPECT_TRUE(h.HUDKeyIcons[2]->activeSelf());
             EXPECT_FALSE(h.HUDKeyIcons[0]->activeSelf());
             EXPECT_EQ(h.HUDKeyIcons[2]->GetComponentInChildren<ui::Text>()->text, "x1");
         },
         "Red"},
        {"A weapon replaces the one in the active slot when both are full", R"({"type": "PrPickupWeapon", "WeaponType": "Shotgun"})", nullptr,
         [](PrTopDownCharInventory& h) {
             // The hero starts with types 0 and 1 in two slots and the rifle active, so the
             // shotgun, type 2, takes the rifle's place and the pistol stays.
             EXPECT_EQ(h.actualWeaponTypes, (std::vector<int>{0, 2}));
             EXPECT_EQ(h.Weapon[1]->name(), "Player_Shotgun");
         },
         "Shotgun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten units away is well outside the pickup's box, which reaches 0.75 to either side.
        PrTopDownCharInventory* hero = Hero({10, 0, 0});
        GameObject* holder = world.CreateObject("Collect");
        auto* listener = holder->AddComponent<PickupListener>();
        std::string kind = c.behaviour;
        // Slips one more field in before the closing brace, so every behaviour string in the table
        // has to end with exactly that brace.
        kind.insert(kind.size() - 1, R"(, "MeshSelector": "Pickup/Ring:MeshRenderer")");
        GameObject* pickup = Thing("Pickup", {0, 0, 0}, kind,
                                   R"([{"name": "Label", "behaviours": [{"type": "TextMesh"}]}, {"name": "Ring", "behaviours": [{"type": "MeshRenderer", "mesh": "cylinder"}]}])");
        // Goes below the holder so that messages sent upwards from the pickup reach the listener.
        pickup->transform().SetParent(&holder->transform(), true);
        // Thing was given no tag, so the tag must already have been set by the time it returns.
        ASSERT_EQ(pickup->tag(), Name("Pickup"));
        auto* base = pickup->GetComponent<PrPickupObject>();
        // The settings and the weapon names are filled in before Initialize, and the label is
        // checked right after it. The names are in the order of the type numbers.
        base->ColorSetup = world.assets().Get<PrPlayerSettings>("settings/players.json");
        base->weaponNames = {"Pistol", "Rifle", "Shotgun"};
        base->Initialize();
        EXPECT_EQ(base->UseText->text, c.shown);
        if (c.before) c.before(*hero);
        hero->presiona();  // out of reach: nothing
        world.RunFrames(2);
        EXPECT_TRUE(Ref<GameObject>(pickup));
        Walk(hero, {0.2f, 0, 0.1f});
        EXPECT_EQ(hero->PickupObj.get(), pickup);
        EXPECT_TRUE(base->UseText->enabled());  // the name and the ring show while the hero is near
        EXPECT_TRUE(base->MeshSelector->gameObject().activeSelf());
        world.RunFrames(30);  // standing there takes nothing
        // A Ref turns false once its object is destroyed, which the raw pointer could not show.
        Ref<GameObject> ref(pickup);
        hero->presiona();
        world.RunFrames(2);
        EXPECT_FALSE(ref);
        EXPECT_EQ(listener->collected, 1);
        EXPECT_EQ(listener->targets, 1);
        c.check(*hero);
        // Taking the pickup must also leave the hero free to use something else.
        EXPECT_FALSE(hero->UsingObject);
        // Clears the yard for the next case, so that two heroes tagged "Player" are not there
        // together.
        world.DestroyImmediate(&hero->gameObject());
        world.DestroyImmediate(holder);
        world.RunFrames(1);
    }
}

// Covers two ways of taking a pickup that gain nothing: a hero without a weapon, and a message
// sent while nobody stands in the trigger. The pickup must still be used up in the first and
// counted in the second.
TEST_F(Pickups, AmmoWithAnEmptyActiveSlotAndPickupsWithNobodyInThemStillCount) {
    PrTopDownCharInventory* hero = Hero({0, 0, 0}, "[]");
    GameObject* ammo = Thing("Ammo", {0, 0, 0}, R"({"type": "PrPickupAmmo"})");
    // The hero already stands where the ammunition appears; these frames let the trigger notice
    // him before the button is pressed.
    world.RunFrames(3);
    Ref<GameObject> ref(ammo);
    hero->presiona();  // no weapon in the slot: the ammunition is used up for nothing
    world.RunFrames(2);
    EXPECT_FALSE(ref);

    // Taken by a message with nobody standing in it: no effect, but it counts and goes.
    GameObject* holder = world.CreateObject("Collect");
    auto* listener = holder->AddComponent<PickupListener>();
    GameObject* pack = Thing("Pack", {20, 0, 0}, R"({"type": "PrPickupGrenades", "quantity": 2})");
    pack->transform().SetParent(&holder->transform(), true);
    const int before = hero->grenadesCount;
    // Sent straight to the pickup, with no button involved. The hero is 20 units away, so his
    // grenade count must not change.
    pack->SendMessage(Name("PickupObjectNow"), 0);
    world.RunFrames(1);
    EXPECT_EQ(hero->grenadesCount, before);
    EXPECT_EQ(listener->collected, 1);
}

// Neither object has the Rehenes component, so the name alone makes the difference: "RehenNorth"
// stays in the world, while "Rehe", one letter short of "Rehen", is destroyed like an ordinary
// pickup. Both are counted.
TEST_F(Pickups, AHostageIsFreedAndStaysWhileCounting) {
    GameObject* holder = world.CreateObject("Collect");
    auto* listener = holder->AddComponent<PickupListener>();
    GameObject* hostage = Thing("RehenNorth", {0, 0, 0}, R"({"type": "PrPickupObject"})");
    GameObject* shortName = Thing("Rehe", {5, 0, 0}, R"({"type": "PrPickupObject"})");
    hostage->transform().SetParent(&holder->transform(), true);
    shortName->transform().SetParent(&holder->transform(), true);
    // Taken before the messages are sent, as one of the two objects will be gone afterwards.
    Ref<GameObject> a(hostage), b(shortName);
    hostage->SendMessage(Name("PickupObjectNow"), 0);
    shortName->SendMessage(Name("PickupObjectNow"), 0);
    world.RunFrames(2);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(listener->collected, 2);
}

// Checks the delay from both sides, before the first item and again after it is taken. One second
// is 60 frames, so 50 frames must show nothing, and 20 more, 70 in all, must show an item.
TEST_F(Pickups, ASpawnerWaitsItsDelayKeepsOneItemAndRefillsAfterItIsTaken) {
    files.Write("templates/health.json", R"({"name": "Health", "behaviours": [
        {"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": true}, {"type": "PrPickupHealth"}]})");
    GameObject* sp = world.CreateObject("Spawner");
    GameObject* at = world.CreateObject("Spot", sp);
    at->transform().SetPosition({3, 0, 0});
    auto* spawner = sp->AddComponent<PrItemsSpawner>();
    // The fields are filled in after AddComponent but before any frame runs, so the spawner's
    // first update already sees them.
    spawner->items = {world.assets().Template("templates/health.json")};
    spawner->spawnPositions = {at};
    spawner->timeAfterRespawn = 1;
    spawner->settings = world.assets().Get<PrPlayerSettings>("settings/players.json");
    world.RunFrames(50);  // under a second: nothing yet
    EXPECT_FALSE(spawner->spawnedItem);
    world.RunFrames(20);
    ASSERT_TRUE(spawner->spawnedItem);
    EXPECT_EQ(spawner->spawnedItem->transform().position(), Vec3(3, 0, 0));
    // The spawner hands its own settings on to the item it makes.
    EXPECT_EQ(spawner->spawnedItem->GetComponent<PrPickupObject>()->ColorSetup.get(), spawner->settings.get());
    world.RunFrames(180);  // long past the delay: still the one item
    // The two children are the spot and one item: spawned items go below the spawner, so a second
    // item would raise the count.
    EXPECT_EQ(sp->transform().children().size(), 2u);

    // Created right on the item, with the frames inside Hero letting the trigger register him
    // before the button is pressed.
    PrTopDownCharInventory* hero = Hero({3, 0, 0});
    hero->SetHealth(50);
    hero->presiona();
    world.RunFrames(2);
    EXPECT_EQ(hero->vitals.health, hero->vitals.maxHealth);
    EXPECT_FALSE(spawner->spawnedItem);
    // The delay starts over once the item is taken: 2 frames have passed already, so this makes
    // 52, still under 60, and the next 20 make 72.
    world.RunFrames(50);
    EXPECT_FALSE(spawner->spawnedItem);
    world.RunFrames(20);
    EXPECT_TRUE(spawner->spawnedItem);
}

}  // namespace
}  // namespace rescate::test
