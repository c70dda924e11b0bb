// Doors and usable devices: a console asks for its key, fills its bar over UseDelay and
// unlocks its door; walking away cancels a use; a locked door is cut out of the navigation
// mesh so paths go round it.
#include "objectives/InteractFixture.h"

#include "objectives/PrDoorManager.h"
#include "objectives/PrPickupObject.h"
#include "objectives/PrUsableDevice.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "support/Probe.h"

namespace rescate::test {
namespace {

const Name kEmission("_EmissionColor");

// Build() leaves a linked door and console in the members, which don't own them. Child paths are
// looked up by object name, so an earlier pair has to be destroyed before Build() runs again.
class Doors : public Yard {
protected:
    // A locked door at x = 10 across a wall along z (two leaves under mirrored pivots, a panel) and a console at the
    // origin that unlocks it with `key`.
    void Build(const char* key, float useDelay = 1) {
        // The pivots are turned by -90 and 90 degrees, so the same move along local x takes one
        // leaf north and the other south. Shut, the two 1.2 m leaves cover z from -1.2 to 1.2.
        door = Thing("Door", {10, 0, 0}, R"({"type": "PrDoorManager", "IsActive": false, "DoorX": 1.2,
              "TargetObjects": ["Door/PivotR/LeafR", "Door/PivotL/LeafL"], "DoorPanels": ["Door/Panel:MeshRenderer"]})",
                     R"([{"name": "PivotR", "position": [0, 1, 0.6], "rotation": [0, -90, 0], "children": [{"name": "LeafR", "behaviours": [{"type": "NavMeshObstacle", "size": [1.2, 2, 0.2]}]}]},
                         {"name": "PivotL", "position": [0, 1, -0.6], "rotation": [0, 90, 0], "children": [{"name": "LeafL", "behaviours": [{"type": "NavMeshObstacle", "size": [1.2, 2, 0.2]}]}]},
                         {"name": "Panel", "behaviours": [{"type": "MeshRenderer", "mesh": "box"}]}])");
        // The key goes in as a quoted name and the delay as a decimal such as 1.000000, which is
        // valid JSON.
        console = Thing("Console", {0, 0, 0}, std::string(R"({"type": "PrUsableDevice", "MessageToSend": "SetActive", "oneUse": true, "KeyType": ")") + key +
                                               R"(", "UseDelay": )" + std::to_string(useDelay) + R"(, "MeshSelector": "Console/Selector", "UseBar": "Console/BarRoot/Bar"})",
                        R"([{"name": "Selector", "children": [{"name": "Prompt", "behaviours": [{"type": "TextMesh"}]}]},
                            {"name": "BarRoot", "children": [{"name": "Bar", "behaviours": [{"type": "MeshRenderer", "mesh": "quad"}]}]}])",
                        "Usable");
        device = console->GetComponent<PrUsableDevice>();
        // The target is linked in code, before the first frame runs, so both components start with
        // it in place.
        device->AffectedTarget = door;
        manager = door->GetComponent<PrDoorManager>();
        world.RunFrames(1);
    }
    // The lock state shows as the panel's emission colour, read here from its material.
    Color Panel() { return door->transform().Find("Panel")->gameObject().GetComponent<Renderer>()->material().GetColor(kEmission); }
    NavMeshObstacle* Leaf(const char* path) { return door->transform().Find(path)->gameObject().GetComponent<NavMeshObstacle>(); }

    GameObject* door = nullptr;
    GameObject* console = nullptr;
    PrUsableDevice* device = nullptr;
    PrDoorManager* manager = nullptr;
};

TEST_F(Doors, TheConsoleWantsItsKeyThenFillsItsBarAndUnlocksTheDoor) {
    Build("Blue");
    EXPECT_EQ(Panel(), Color(0, 0, 0.8f, 0.8f));  // locked behind a blue key
    EXPECT_TRUE(Leaf("PivotR/LeafR")->carving);
    PrTopDownCharInventory* hero = Hero({0.2f, 0, 0});
    // Standing 0.2 m from the console is enough to be in reach; no press is needed for it to
    // become the usable object.
    EXPECT_EQ(hero->UsableObject.get(), console);
    EXPECT_TRUE(hero->HUDUseHelper->activeSelf());
    TextMesh* prompt = device->UseText.get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text, "Need Blue Key");

    hero->presiona();  // no key: nothing starts
    world.RunFrames(2);
    EXPECT_FALSE(device->InUse);
    EXPECT_FALSE(hero->UsingObject);
    EXPECT_FALSE(manager->IsActive);

    // Key 0 is the blue one. The prompt changes on a later frame, hence the two frames before it
    // is read.
    hero->PickupKey(0);
    world.RunFrames(2);
    EXPECT_EQ(prompt->text, "Use");
    hero->presiona();
    EXPECT_TRUE(device->InUse);
    EXPECT_TRUE(hero->UsingObject);
    // The key is spent when the use begins, not when the bar is full.
    EXPECT_EQ(hero->BlueKeys, 0);
    EXPECT_TRUE(device->UseBarParent->activeSelf());
    // With a delay of 1 s, 30 frames of 1/60 s fill half the bar; the tolerance of 0.05 allows
    // three frames either way.
    world.RunFrames(30);
    EXPECT_NEAR(device->UseBar->transform().localScale().x, 0.5f, 0.05f);
    EXPECT_FALSE(manager->IsActive);
    // This makes 62 frames, two past the full second, so the use has ended and its message has
    // been sent.
    world.RunFrames(32);
    EXPECT_TRUE(manager->IsActive);
    EXPECT_FALSE(device->InUse);
    EXPECT_FALSE(hero->UsingObject);
    EXPECT_FALSE(device->UseBarParent->activeSelf());
    EXPECT_EQ(Panel(), manager->ActiveColor);
    EXPECT_FALSE(Leaf("PivotR/LeafR")->carving);
    EXPECT_FALSE(Leaf("PivotL/LeafL")->carving);
    // Used once for good: a second press does not lock it again.
    hero->presiona();
    // 90 frames outlast a whole use of 60. SetActive toggles the lock, so a second message would
    // shut the door again.
    world.RunFrames(90);
    EXPECT_TRUE(manager->IsActive);

    // In the doorway the leaves slide apart, each along its own pivot.
    Walk(hero, {10, 0, 0}, 20);
    EXPECT_TRUE(manager->Action);
    const float x = door->transform().Find("PivotR/LeafR")->localPosition().x;
    // Between the closed position at 0 and the full 1.2 of DoorX: the leaf is caught in mid-slide.
    EXPECT_GT(x, 0.3f);
    EXPECT_LT(x, 1.2f);
    // The pivot sits at z = 0.6, so a slide of more than 0.3 puts the leaf beyond 0.9. The other
    // leaf mirrors this below -0.9.
    EXPECT_GT(door->transform().Find("PivotR/LeafR")->position().z, 0.9f);
    EXPECT_LT(door->transform().Find("PivotL/LeafL")->position().z, -0.9f);
    // The leaf stays in the plane of the wall; a slide along the world's x would swing it out of x
    // = 10.
    EXPECT_NEAR(door->transform().Find("PivotR/LeafR")->position().x, 10, 1e-3f);
    Walk(hero, {20, 0, 0}, 120);
    EXPECT_FALSE(manager->Action);
    EXPECT_NEAR(door->transform().Find("PivotR/LeafR")->localPosition().x, 0, 0.05f);
}

TEST_F(Doors, WalkingAwayCancelsTheUseAndNothingIsSent) {
    Build("None", 2);
    PrTopDownCharInventory* hero = Hero({0.2f, 0, 0});
    hero->presiona();
    // A quarter of the 2 s delay, so the use is well under way but far from done.
    world.RunFrames(30);
    ASSERT_TRUE(device->InUse);
    Walk(hero, {6, 0, 0}, 3);  // pushed out of reach while using
    EXPECT_FALSE(device->InUse);
    EXPECT_FALSE(hero->UsingObject);
    EXPECT_FALSE(hero->UsableObject);
    EXPECT_FALSE(device->UseBarParent->activeSelf());
    // Longer than the whole delay of 120 frames: a timer still running after the cancel would have
    // unlocked the door by now.
    world.RunFrames(150);
    EXPECT_FALSE(manager->IsActive);
}

TEST_F(Doors, KeysByColourWithTheMasterKeyAsFallback) {
    // Each row gives the device's key, the keys held beforehand, whether the use starts, the
    // prompt and the master keys left afterwards. An empty prompt means that it isn't checked.
    struct Case {
        const char* device;
        int blue, yellow, red, full;
        bool accepted;
        const char* prompt;
        int fullAfter;
    } cases[] = {
        {"Blue", 1, 0, 0, 0, true, "Use", 0},
        {"Blue", 0, 0, 0, 1, true, "Use", 0},   // the master key is spent
        {"Blue", 0, 0, 1, 0, false, "Need Blue Key", 0},
        {"Red", 1, 0, 0, 0, false, "Need Red Key", 0},
        {"Yellow", 0, 1, 0, 1, true, "Use", 1},  // its own colour first
        {"None", 0, 0, 0, 0, true, "", 0},
    };
    // The hero stands 30 m off, so nearness plays no part and each use is started by a direct
    // call. One hero serves all rows, which is why every key count is set again in each.
    PrTopDownCharInventory* hero = Hero({30, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.prompt);
        Build(c.device);
        hero->BlueKeys = c.blue, hero->YellowKeys = c.yellow, hero->RedKeys = c.red, hero->FullKeys = c.full;
        if (*c.prompt) {
            EXPECT_EQ(device->PromptFor(*hero), c.prompt);
        }
        device->BeginUse(hero->gameObject());
        EXPECT_EQ(device->InUse, c.accepted);
        // An accepted use clears the device's key type, so the key isn't asked for twice; a
        // refused one leaves the colour in place. A device without a key has None either way.
        EXPECT_EQ(device->KeyType == PrUsableDevice::Key::None, c.accepted || std::string(c.device) == "None");
        EXPECT_EQ(hero->FullKeys, c.fullAfter);
        // Exactly one key goes when a coloured device accepts, none otherwise. In the yellow row 1
        // + 1 becomes 1: the yellow key is gone and the master key is left.
        EXPECT_EQ(hero->BlueKeys + hero->YellowKeys + hero->RedKeys + hero->FullKeys,
                  c.blue + c.yellow + c.red + c.full - (c.accepted && std::string(c.device) != "None" ? 1 : 0));
        // Ends a use that did start before its console is destroyed, so the shared hero isn't left
        // in the middle of one.
        device->CancelUse();
        world.DestroyImmediate(door);
        world.DestroyImmediate(console);
    }
}

TEST_F(Doors, ADisabledDeviceInReachKeepsThePickupBesideItFromBeingTaken) {
    Build("None");
    // The device starts enabled and is switched off only after the hero has both it and the ammo
    // in reach; that is the state under test.
    device->IsEnabled = true;
    GameObject* ammo = Thing("Ammo", {0.4f, 0, 0}, R"({"type": "PrPickupAmmo"})");
    PrTopDownCharInventory* hero = Hero({0.2f, 0, 0});
    ASSERT_EQ(hero->UsableObject.get(), console);
    ASSERT_EQ(hero->PickupObj.get(), ammo);
    device->IsEnabled = false;
    // A Ref turns empty once its object is destroyed, so it can show whether the pickup was taken;
    // the raw pointer could not.
    Ref<GameObject> ref(ammo);
    hero->presiona();
    world.RunFrames(2);
    EXPECT_TRUE(ref);
    EXPECT_FALSE(hero->UsingObject);
}

// A 20 x 20 m floor split by a wall along x = 0 with a doorway in the middle (z -1..1) and a
// long way round at the north end (z 6..10).
NavGeometry SplitYard() {
    // Boxes are given by centre and half size: -5.5 with 4.5 covers z from -10 to -1, and 3.5 with
    // 2.5 covers 1 to 6. The shut leaves are a little wider than the 2 m doorway between them.
    NavGeometry g;
    g.AddQuad(-10, -10, 10, 10, 0);
    g.AddBox({0, 1, -5.5f}, {0.25f, 1, 4.5f});
    g.AddBox({0, 1, 3.5f}, {0.25f, 1, 2.5f});
    return g;
}

TEST_F(Doors, ALockedDoorSendsPathsRoundAndUnlockingLetsThemThrough) {
    NavigationSystem& nav = NavigationSystem::Of(world);
    nav.SetCacheDir("");
    ASSERT_TRUE(nav.Build(SplitYard(), NavSettings{}, "SplitYard")) << nav.lastError();
    Build("None");
    // Build() puts the door at x = 10, so it is moved into the doorway and the console out of the
    // way. The cut follows the leaves only when frames run.
    door->transform().SetPosition({0, 0, 0});
    console->transform().SetPosition({-5, 0, -8});
    world.RunFrames(2);
    const Vec3 from(-5, 0, 0), to(5, 0, 0);
    NavPath locked = nav.CalculatePath(from, to);
    ASSERT_TRUE(locked.complete());
    // The straight line is 10 m; round the wall's end at z = 6, with 0.5 m of clearance, the way
    // is about 16.4 m. The path must be complete too, since a partial one would merely stop at the
    // door.
    EXPECT_GT(locked.Length(), 16.0f);  // round the north end
    // Called on the door itself, past the console. The frame after it is needed for the mesh to
    // take up the change.
    manager->SetActive();
    world.RunFrames(1);
    NavPath open = nav.CalculatePath(from, to);
    ASSERT_TRUE(open.complete());
    EXPECT_LT(open.Length(), 11.0f);  // straight through the doorway
    // The second call locks the door again, and the cut has to come back with it.
    manager->SetActive();
    world.RunFrames(1);
    EXPECT_GT(nav.CalculatePath(from, to).Length(), 16.0f);
}

}  // namespace
}  // namespace rescate::test
