/*
 * Drives the character selection screen from launch to the loaded level and checks what the player
 * sees against what is saved. Tests put money, experience or a chosen mission into the store
 * first, then call Launch, which builds a World over that store and finds the PrPlayerSelection.
 * From there they act through direct calls, messages by name, scripted buttons or raw keys, and
 * step frames so that the screen can react. The store outlives each World, which is how purchases
 * and masks are followed into another launch or a level.
 */
#include <gtest/gtest.h>

#include <memory>

#include "character/PrTopDownCharInventory.h"
#include "frontend/EquipaArma.h"
#include "frontend/Mascaras.h"
#include "frontend/PrPlayerSelection.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {
namespace {

constexpr const char* kScreen = "1_DemoScene_CharacterSelectionSinglePlayer";
constexpr const char* kUi = "SelectionUI/";

// The real selection screen with the game's characters, weapons and masks; a new World is a
// new launch of the app over the same store.
class SelectionScreen : public ::testing::Test {
protected:
    // The store is opened here but no World is made, because a test has to write its saved values
    // before it calls Launch.
    void SetUp() override {
        Log::ClearCapture();
        ASSERT_TRUE(store.Open(":memory:"));
    }
    // Assigning the new World destroys the previous one, so sel and every object or component
    // pointer taken before a second Launch is invalid and must be fetched again. A failed ASSERT
    // in here leaves only this helper, not the calling test.
    void Launch(const char* scene = kScreen) {
        world = std::make_unique<World>();
        world->SetStore(&store);
        // Screen size and script are in place before the scene loads, so its very first frame
        // already runs with them.
        Input::Of(*world).devices().screenSize = {1280, 720};
        Input::Of(*world).SetScript(&script);
        ASSERT_TRUE(world->scenes().LoadSceneNow(scene)) << world->scenes().lastError();
        Step();
        sel = world->FindObjectOfType<PrPlayerSelection>();
        ASSERT_NE(sel, nullptr);
    }
    void Step(int frames = 1) { world->RunFrames(frames); }
    // A press takes two frames: the button goes down on the current frame and up on the next one.
    // Without the release a second Press of the same button would not be a new press. The script
    // is handed over again after each added event.
    void Press(const char* button) {
        script.Add({world->time().frameCount, {}, {{Name(button), true}}, {}, {}});
        Input::Of(*world).SetScript(&script);
        Step();
        script.Add({world->time().frameCount, {}, {{Name(button), false}}, {}, {}});
        Input::Of(*world).SetScript(&script);
        Step();
    }
    // Slots count from 1 here, while actualPlayerPrefabs, characterSelected and playersInGame
    // count from 0: Stats(2) belongs to index 1.
    std::string Stats(int slot) { return world->Find(std::string(kUi) + "Stats" + std::to_string(slot))->GetComponent<ui::Text>()->text; }
    // A missing object counts as hidden, so false does not tell a hidden object from one that is
    // not there.
    bool Shown(const std::string& path) {
        GameObject* go = world->Find(std::string(kUi) + path);
        return go && go->activeInHierarchy();
    }
    // The number k is the weapon's index, the same one that BoughtWeapon(k) saves under and
    // secondaryAmrEquiped holds. The result is null when the panel has no such entry.
    EquipaArma* Entry(const char* panel, int k) {
        GameObject* go = world->Find(std::string(kUi) + panel + "/Grid/W" + std::to_string(k));
        return go ? go->GetComponent<EquipaArma>() : nullptr;
    }
    // Takes the full path, unlike Shown and Entry, which put kUi in front themselves. Callers add
    // kUi for a panel and leave it out for "Mascaras".
    void Call(const std::string& path, const char* method) {
        GameObject* go = world->Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->SendMessage(Name(method));
    }
    const std::string& Active() { return world->scenes().activeSceneName(); }

    Store store;
    ScriptedInput script;
    // Declared after store and script, so it is destroyed before them and the pointers it was
    // given stay valid while it is torn down.
    std::unique_ptr<World> world;
    PrPlayerSelection* sel = nullptr;
};

TEST_F(SelectionScreen, EachCharacterShowsItsStatisticsOnThePedestal) {
    // More than the 5000 that the last character asks for, so all six are open during the walk.
    store.SetInt(keys::kExperience, 9000);
    Launch();
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"Soldier", "Soldier\n-----------------\nHealth: 100\nSpeed: 4.5\nStamina: 1\nSpamina Recover: 0.5\n\nEXP: 0\n"},
        {"SoldierScout", "Scout\n-----------------\nHealth: 80\nSpeed: 5.5\nStamina: 1.4\nSpamina Recover: 0.3\n\nEXP: 1000\n"},
        {"SoldierMedic", "Medic\n-----------------\nHealth: 120\nSpeed: 4.5\nStamina: 1.2\nSpamina Recover: 0.4\n\nEXP: 2000\n"},
        {"SoldierHeavy", "Heavy\n-----------------\nHealth: 180\nSpeed: 3.6\nStamina: 0.8\nSpamina Recover: 0.8\n\nEXP: 3000\n"},
        {"SoldierRanger", "Ranger\n-----------------\nHealth: 110\nSpeed: 4.8\nStamina: 1\nSpamina Recover: 0.5\n\nEXP: 4000\n"},
        {"SoldierCommando", "Commando\n-----------------\nHealth: 150\nSpeed: 5\nStamina: 1.3\nSpamina Recover: 0.4\n\nEXP: 5000\n"},
    };
    ASSERT_EQ(sel->allPlayerPrefabs.size(), std::size(cases));
    // nextCharacter runs at the end of each pass, so six passes make six steps, and the sixth
    // wraps from index 5 to 0. The checks after the loop rely on that position.
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(sel->jugador, static_cast<int>(k));
        EXPECT_EQ(Stats(1), cases[k].text) << cases[k].name;
        GameObject* shown = sel->actualPlayerPrefabs[0].get();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name(), cases[k].name);
        EXPECT_NE(shown->transform().Find("Hips"), nullptr);
        EXPECT_EQ(shown->GetComponentInChildren<PrTopDownCharInventory>(true), nullptr) << "a still display, not a playable character";
        sel->nextCharacter();
    }
    EXPECT_EQ(sel->jugador, 0) << "after the last character comes the first";
    sel->prevCharacter();
    EXPECT_EQ(sel->jugador, 5) << "before the first comes the last";
    EXPECT_EQ(Stats(1), cases[5].text);
    EXPECT_EQ(Stats(2), "Player 2\npress Start to join");
}

TEST_F(SelectionScreen, CharactersOpenWithExperience) {
    // 1500 lies between the Scout's 1000 and the Medic's 2000, so indices 0 and 1 are open and the
    // rest are locked.
    store.SetInt(keys::kExperience, 1500);
    store.SetInt(keys::kChosenMission, 3);
    Launch();
    struct Case {
        int character;
        bool open;
    } cases[] = {{0, true}, {1, true}, {2, false}, {5, false}};
    for (const Case& c : cases) {
        while (sel->jugador != c.character) sel->nextCharacter();
        EXPECT_EQ(Shown("Telon"), !c.open) << c.character;
        EXPECT_EQ(Shown("BottomBar/Start"), c.open) << c.character;
    }
    Log::ClearCapture();
    // The loop above ends on character 5, which is why the message asks for 5000 experience.
    sel->seleccionar();
    Step();
    EXPECT_FALSE(sel->characterSelected[0]) << "a locked character cannot be chosen";
    EXPECT_TRUE(Log::Contains("This character needs 5000 experience"));

    while (sel->jugador != 1) sel->nextCharacter();
    sel->seleccionar();
    Step(2);
    // The chosen mission is not built yet: the screen stays, says so once, and lets the player choose again.
    EXPECT_EQ(Active(), kScreen);
    // A count of one, taken after two frames, shows that the message is not repeated while the
    // screen stays open.
    EXPECT_EQ(Log::Count("\"Mision3\" is not built yet"), 1u);
    EXPECT_EQ(sel->playerReadyCount, 0);
    EXPECT_FALSE(sel->characterSelected[0]);
}

TEST_F(SelectionScreen, TheLevelWaitsForEveryJoinedPlayer) {
    Launch();
    // Set after Launch, since the settings belong to the loaded screen, and before anyone
    // confirms, since the mode decides which level is opened.
    sel->playersSettings->TypeSelected = PrPlayerSettings::GameMode::Cooperative;
    Press("Player2Start");
    ASSERT_TRUE(sel->playersInGame[1]);
    EXPECT_EQ(sel->playerCount, 2);
    EXPECT_NE(Stats(2).find("Soldier"), std::string::npos);

    // Button names ending in 2 belong to player 2, the plain ones to player 1. The ready count
    // goes 1, 1, 1, 0 over the next four presses. Player 1 then confirms alone, and only the last
    // "Use2" makes two of two, which loads the level.
    Press("Use2");
    Press("Use2");
    EXPECT_EQ(sel->playerReadyCount, 1) << "one player confirming twice is still one player";
    Press("ChangeWeapon");
    EXPECT_EQ(sel->playerReadyCount, 1) << "a cancel before any confirm takes nothing back";
    Press("ChangeWeapon2");
    EXPECT_EQ(sel->playerReadyCount, 0);
    Press("Use");
    EXPECT_EQ(Active(), kScreen) << "player 2 took the choice back";
    Press("Use2");
    Step();
    EXPECT_EQ(Active(), "CoopArena");
}

TEST_F(SelectionScreen, KeysAndPadWalkTheBarAndTheShop) {
    Launch();
    auto& devices = Input::Of(*world).devices();
    devices.pads[0].connected = true;
    // One frame down and one frame up, so that two taps in a row are two separate presses and move
    // the focus twice.
    auto tap = [&](Key k) {
        devices.keys[static_cast<size_t>(k)] = true;
        Step();
        devices.keys[static_cast<size_t>(k)] = false;
        Step();
    };
    auto padB = [&] {
        devices.pads[0].buttons[static_cast<size_t>(PadButton::B)] = true;
        Step();
        devices.pads[0].buttons[static_cast<size_t>(PadButton::B)] = false;
        Step();
    };
    // Gives an empty name when there is no navigator or nothing has the focus, so a failed check
    // prints the name instead of crashing.
    auto focused = [&](const ui::UiNavigator* nav) {
        const ui::Selectable* f = nav ? nav->focused() : nullptr;
        return f ? f->gameObject().name() : std::string();
    };
    const ui::UiNavigator* bar = sel->navegacion.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(focused(bar), "Start") << "the screen opens on Play";

    tap(Key::DownArrow);
    tap(Key::DownArrow);
    EXPECT_EQ(focused(bar), "Slot1");
    EXPECT_EQ(sel->jugador, 0) << "up and down walk the buttons, the soldier stays";
    tap(Key::E);
    ASSERT_TRUE(Shown("ShopPrimary")) << "use presses the focused shop box";
    EXPECT_FALSE(sel->characterSelected[0]) << "and chooses nobody";

    // The shop has a navigator of its own. While it is open the arrows move its focus, and the bar
    // keeps its place on Slot1.
    const auto* shop = world->Find(std::string(kUi) + "ShopPrimary")->GetComponent<ui::UiNavigator>();
    EXPECT_EQ(focused(shop), "W0");
    tap(Key::RightArrow);
    tap(Key::DownArrow);
    EXPECT_EQ(focused(shop), "W5") << "the shop is a grid";
    padB();
    EXPECT_FALSE(Shown("ShopPrimary"));
    EXPECT_EQ(Active(), kScreen) << "one back closes the shop, not the screen";

    // Two steps up undo the two steps down made before the shop was opened, so this also shows
    // that closing the shop gave the focus back to Slot1.
    tap(Key::UpArrow);
    tap(Key::UpArrow);
    EXPECT_EQ(focused(bar), "Start");
    Log::ClearCapture();
    tap(Key::E);
    EXPECT_TRUE(Log::Contains("\"Mision0\" is not built yet")) << "use on Play chooses the soldier";
}

TEST_F(SelectionScreen, BuyingNeedsTheMoneyAndIsRemembered) {
    struct Case {
        int money;
        bool bought;
    } cases[] = {{399, false}, {400, true}, {1000, true}};
    // Price and index must match the weapon list of the real screen. The cases sit around the
    // price: 399 is one short, 400 leaves exactly 0 and 1000 leaves 600.
    constexpr int kSmg = 5, kSmgPrice = 400;
    for (const Case& c : cases) {
        // The store is shared by all the cases, so a purchase from the case before would make the
        // weapon owned from the start.
        store.DeleteAll();
        store.SetInt(keys::kMoney, c.money);
        Launch();
        sel->abrirTienda(2);
        EquipaArma* smg = Entry("ShopSecondary", kSmg);
        ASSERT_NE(smg, nullptr);
        EXPECT_FALSE(smg->comprada);
        smg->selecciona();
        smg->selecciona();
        ASSERT_TRUE(Shown("ShopSecondary/BuyPanel")) << "a second press on a weapon not owned asks to buy it";
        Log::ClearCapture();
        Call(std::string(kUi) + "ShopSecondary/BuyPanel", "comprarArma");
        EXPECT_EQ(smg->comprada, c.bought) << c.money;
        // The shop entry and the weapon record each hold a comprada flag, and the two must agree
        // after a purchase as well as after a refusal.
        EXPECT_EQ(smg->Record()->comprada, c.bought);
        EXPECT_EQ(store.GetInt(keys::kMoney), c.bought ? c.money - kSmgPrice : c.money);
        EXPECT_EQ(store.GetInt(keys::BoughtWeapon(kSmg).c_str()), c.bought ? 1 : 0);
        EXPECT_EQ(Shown("ShopSecondary/Grid/W5/TextPrecio"), !c.bought);
        EXPECT_EQ(Shown("ShopSecondary/BuyPanel"), !c.bought) << "a refused purchase keeps its panel to say why";
        EXPECT_EQ(Log::Contains("Not enough money: the SMG costs 400, you have 399"), !c.bought);
        EXPECT_EQ(world->Find(std::string(kUi) + "Header/MoneyValue")->GetComponent<ui::Text>()->text,
                  std::to_string(store.GetInt(keys::kMoney)));

        // Another launch: money and purchase are where they were, and nothing is charged twice.
        int left = store.GetInt(keys::kMoney);
        Launch();
        sel->abrirTienda(2);
        // The old pointer died with the previous World, so the entry is looked up again before it
        // is read.
        smg = Entry("ShopSecondary", kSmg);
        EXPECT_EQ(smg->comprada, c.bought);
        EXPECT_EQ(store.GetInt(keys::kMoney), left);
    }
}

TEST_F(SelectionScreen, ABoughtSecondWeaponStartsInSlotOneOfTheNextLevel) {
    constexpr int kSmg = 5;
    store.SetInt(keys::kMoney, 1000);
    Launch();
    sel->playersSettings->TypeSelected = PrPlayerSettings::GameMode::Cooperative;  // its level list holds the CoopArena
    sel->abrirTienda(2);
    EquipaArma* smg = Entry("ShopSecondary", kSmg);
    smg->selecciona();
    smg->selecciona();
    Call(std::string(kUi) + "ShopSecondary/BuyPanel", "comprarArma");
    ASSERT_TRUE(smg->comprada);
    // The third press does something else than the first two: the weapon is owned now, so it is
    // equipped instead of offered for sale.
    smg->selecciona();
    EXPECT_TRUE(Shown("ShopSecondary/Grid/W5/PanelEquipado"));
    EXPECT_FALSE(Shown("ShopSecondary/Grid/W1/PanelEquipado")) << "the rifle it replaces is no longer marked";
    EXPECT_EQ(sel->secondaryAmrEquiped, kSmg);
    EXPECT_EQ(world->Find(std::string(kUi) + "BottomBar/Slot2/Picture")->GetComponent<ui::Image>()->sprite, smg->Record()->WeaponPicture);
    sel->abrirTienda(1);
    ASSERT_NE(Entry("ShopPrimary", 0), nullptr);
    EXPECT_TRUE(Entry("ShopPrimary", 0)->comprada) << "a free weapon is owned";

    sel->cerrarTienda();
    sel->seleccionar();
    // The confirm and the scene change need frames to take effect. The extra Step further down
    // lets the new level run before its player is searched.
    Step(2);
    ASSERT_EQ(Active(), "CoopArena");
    Step();
    GameObject* player = world->FindWithTag(Name("Player"));
    ASSERT_NE(player, nullptr);
    auto* inv = player->GetComponent<PrTopDownCharInventory>();
    ASSERT_NE(inv, nullptr);
    ASSERT_GE(inv->actualWeaponTypes.size(), 2u);
    // Index 0 keeps the primary weapon 0 and index 1 gets the weapon bought here, so slot one in
    // the test's name counts from zero.
    EXPECT_EQ(inv->actualWeaponTypes[0], 0);
    EXPECT_EQ(inv->actualWeaponTypes[1], kSmg);
    ASSERT_TRUE(inv->Weapon[1].alive());
    EXPECT_EQ(inv->Weapon[1]->name(), "Player_SMG");
}

TEST_F(SelectionScreen, AJoinedPlayerWearsTheColourOfTheModesLevel) {
    using Mode = PrPlayerSettings::GameMode;
    struct Case {
        Mode mode;
        bool coloured;  // with player 2's own colour, as the death match paints them
    } cases[] = {{Mode::DeathMatch, true}, {Mode::Cooperative, false}, {Mode::TowerDefense, false}, {Mode::SinglePlayer, false}};
    for (const Case& c : cases) {
        Launch();
        // The mode has to be set before player 2 joins, because the colour is checked on the
        // soldier that the join puts on the pedestal. A new Launch per case starts again with
        // player 2 not joined.
        sel->playersSettings->TypeSelected = c.mode;
        Press("Player2Start");
        GameObject* shown = sel->actualPlayerPrefabs[1].get();
        ASSERT_NE(shown, nullptr);
        Transform* hips = shown->transform().Find("Hips/HipsMesh");
        ASSERT_NE(hips, nullptr);
        Color worn = hips->gameObject().GetComponent<MeshRenderer>()->material().GetColor(Name("_MaskedColorA"));
        // An alpha above 0 is taken as the sign that a player colour was put on the material; in
        // the other modes it must stay at 0.
        EXPECT_EQ(worn.a > 0, c.coloured) << static_cast<int>(c.mode);
        if (c.coloured) {
            EXPECT_EQ(worn.vec(), sel->playersSettings->playerColor[1].vec());
        }
    }
}

TEST_F(SelectionScreen, OnAFirstLaunchEveryWeaponWithAPriceIsForSale) {
    // A weapon made from the free pistol would otherwise come owned with it.
    Launch();
    ASSERT_GE(sel->weaponList->weapons.size(), 8u);
    for (const Ref<GameObject>& t : sel->weaponList->weapons) {
        const PrWeapon* w = t ? t->GetComponent<PrWeapon>() : nullptr;
        ASSERT_NE(w, nullptr);
        // The store is empty here, so ownership can only follow from the price: zero or less is
        // owned, anything above is for sale.
        EXPECT_EQ(w->comprada, w->price <= 0) << w->WeaponName << " at " << w->price;
    }
}

TEST_F(SelectionScreen, ThirteenMasksThenTheFirstAgain) {
    Launch();
    Mascaras* masks = world->Find("Mascaras")->GetComponent<Mascaras>();
    ASSERT_EQ(masks->mascaras.size(), 13u);
    // The worn mask is named "mascara" whichever template it came from, so masks are told apart by
    // the name of their first child and their number of children, joined as name/count. No mask
    // gives an empty string.
    auto wornName = [&]() -> std::string {
        GameObject* m = world->Find("mascara");
        return m && m->transform().childCount() ? m->transform().GetChild(0)->gameObject().name() + "/" + std::to_string(m->transform().childCount()) : "";
    };
    auto templateName = [&](int k) {
        const GameObject* t = masks->mascaras[static_cast<size_t>(k)].get();
        return t->transform().GetChild(0)->gameObject().name() + "/" + std::to_string(t->transform().childCount());
    };
    // Fourteen presses for thirteen masks: press 12 shows the last one and press 13 shows mask 0
    // again. The field i already points at the next mask, so after press 12 it is 0.
    for (int press = 0; press <= 13; ++press) {
        Call("Mascaras", "seleccionaMascara");
        int shown = press % 13;
        EXPECT_EQ(wornName(), templateName(shown)) << press;
        EXPECT_EQ(store.GetInt(keys::kMaskIndex), shown) << "the mask seen is the mask saved";
        EXPECT_EQ(store.GetInt(keys::kMaskChosen), 1);
        EXPECT_EQ(masks->i, (shown + 1) % 13);
    }
    Press("Player2Start");  // a second soldier, and player 1's shown again after it
    sel->nextCharacter();
    sel->prevCharacter();
    // Searched below player 1's own soldier, because a search of the whole world could not tell
    // which of the two soldiers wears the mask.
    Transform* head = sel->actualPlayerPrefabs[0]->transform().Find("Hips/Spine_01/Spine_02/Spine_03/Neck/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head->Find("mascara"), nullptr) << "the mask stays on player 1's soldier";
    // The head is shrunk to a tenth while a mask is worn, and taking the mask off must bring it
    // back to full size.
    EXPECT_FLOAT_EQ(head->localScale().x, 0.1f);
    sel->nextCharacter();
    EXPECT_NE(world->Find("mascara"), nullptr) << "the chosen mask stays on when the character changes";
    Call("Mascaras", "Quitarmascara");
    EXPECT_EQ(world->Find("mascara"), nullptr);
    // The character has changed since the first lookup, so the head is fetched from the soldier
    // shown now.
    head = sel->actualPlayerPrefabs[0]->transform().Find("Hips/Spine_01/Spine_02/Spine_03/Neck/Head");
    EXPECT_FLOAT_EQ(head->localScale().x, 1.0f);
    EXPECT_EQ(store.GetInt(keys::kMaskChosen), 0);
}

TEST_F(SelectionScreen, TheLevelPutsTheSavedMaskOnThePlayer) {
    Launch();
    Call("Mascaras", "seleccionaMascara");
    Call("Mascaras", "seleccionaMascara");  // mask 1
    // Created after the two presses, so both of them went to the screen's own "Mascaras" and the
    // store holds index 1.
    GameObject* level = world->CreateObject("Mascaras");
    Mascaras* inLevel = level->AddComponent<Mascaras>();
    // The list must be filled before inicializaJugar runs, since the saved index is looked up in
    // it.
    inLevel->mascaras = world->Find("Mascaras")->GetComponent<Mascaras>()->mascaras;
    // A full character made from the prefab, not the still display on the pedestal, since this is
    // what a level would contain.
    GameObject* player = world->Instantiate(*sel->allPlayerPrefabs[0].get());
    Log::ClearCapture();
    inLevel->inicializaJugar();
    EXPECT_TRUE(Log::Contains("pone Mascara"));
    Transform* head = player->transform().Find(Mascaras::kHeadPath);
    ASSERT_NE(head, nullptr);
    Transform* worn = head->Find("mascara");
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->childCount(), inLevel->mascaras[1]->transform().childCount());
    EXPECT_EQ(worn->GetChild(0)->gameObject().name(), inLevel->mascaras[1]->transform().GetChild(0)->gameObject().name());
}

}  // namespace
}  // namespace rescate::test
