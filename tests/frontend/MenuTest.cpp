/*
 * Writes small menu scenes as JSON, loads them through the real scene loader and plays them with
 * clicks, axes and pad buttons. The main menu tests first put progress into the in-memory store,
 * then open the scene and read back which buttons are usable and what the texts say. The game type
 * tests work on a list of entries copied from one model text, and follow the selection until a
 * scene loads or is refused. The player settings asset carries the choice from the menu to the
 * next scene, so several tests look at it after the click.
 */
#include <gtest/gtest.h>

#include <optional>

#include "frontend/AdjustGridLayoutCellSize.h"
#include "frontend/CameraRotation.h"
#include "frontend/FrontFixture.h"
#include "frontend/PrMainMenu.h"
#include "frontend/PrTitleID.h"
#include "frontend/SavedProgress.h"
#include "platform/core/AssetDatabase.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

using nlohmann::json;

// A text object for scene JSON. The tests pass "-" as the starting text, so an untouched text can
// be told from one the menu filled in.
json TextJson(const std::string& name, const std::string& text) {
    return {{"name", name},
            {"behaviours", {{{"type", "RectTransform"}, {"sizeDelta", {300, 60}}}, {{"type", "Text"}, {"text", text}}}}};
}

class MainMenu : public FrontWorld {
protected:
    // Writes the scenes but opens none: the tests must fill the store before Open, because the
    // menu takes the progress in when its scene loads. The base set-up comes first, as it opens
    // that store.
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Profersor", "1_DemoScene_CharacterSelectionSinglePlayer"});
        json canvas = {{"name", "Menu"}, {"behaviours", {{{"type", "Canvas"}}}}, {"children", json::array()}};
        for (const char* b : {"Plan", "Subte", "M1", "M2", "M3", "M4", "M5", "M6"}) canvas["children"].push_back(ButtonJson(b));
        // The click is wired by data: it calls LoadsceneCharacters with 2 on the object named
        // Controller, so renaming either breaks the mission tests below.
        canvas["children"].push_back(ButtonJson("Choose2", true, json::array({{{"target", "Controller"}, {"method", "LoadsceneCharacters"}, {"arg", 2}}})));
        canvas["children"].push_back(TextJson("Money", "-"));
        canvas["children"].push_back(TextJson("Exp", "-"));
        // The fields refer to objects by their path in the scene, so the names must match the
        // buttons and texts put under Menu above.
        json controller = {{"name", "Controller"},
                           {"behaviours",
                            {{{"type", "LoadCharacter"}, {"playersSettings", "settings/players.json"}},
                             {{"type", "ControladorMenu"},
                              {"botonPlan", "Menu/Plan"},
                              {"botonsubterraneos", "Menu/Subte"},
                              {"Money", "Menu/Money"},
                              {"Exp", "Menu/Exp"}},
                             {{"type", "ControladorPanelGuay"},
                              {"botonMision1", "Menu/M1"},
                              {"botonMision2", "Menu/M2"},
                              {"botonMision3", "Menu/M3"},
                              {"botonMision4", "Menu/M4"},
                              {"botonMision5", "Menu/M5"},
                              {"botonMision6", "Menu/M6"}}}}};
        Scene("Profersor", json::array({canvas, controller}));
        Scene("1_DemoScene_CharacterSelectionSinglePlayer", json::array({{{"name", "Selection"}}}));
        files.Write("templates/Guy.json", R"({"name": "Guy"})");
        // Set up as a two-player match would leave it, with two soldiers chosen and two players in
        // the game, so the single-player test has something to undo.
        files.Write("settings/players.json", R"({"type": "PrPlayerSettings", "finalPlayerCount": 2,
            "selectedCharacters": ["@templates/Guy.json", "@templates/Guy.json"], "playersInGame": [true, true, false, false]})");
    }
    // Takes a path below Menu, which must name a button of the scene, as the result of Get is used
    // unchecked.
    bool Usable(const char* path) { return Get<ui::Button>(std::string("Menu/") + path)->interactable; }
};

// Saved mission n opens buttons 1 to n + 1, up to the six there are: 3 opens four, while 5 and 6
// both open six. Training 1 opens Plan and Subte, and 0 or no key leaves them closed.
TEST_F(MainMenu, ButtonsUnlockedFromTheProgress) {
    struct Case {
        std::optional<int> mision, training;
        int missionsOpen;  // buttons 1..n usable
        bool trainingButtons;
    } cases[] = {
        {std::nullopt, std::nullopt, 1, false},  // first launch
        {0, 1, 1, true},
        {1, 0, 2, false},
        {3, 1, 4, true},
        {5, 1, 6, true},
        {6, 1, 6, true},  // after the last mission every mission stays open
    };
    for (const Case& c : cases) {
        // Wiping the store and opening the scene again makes the cases independent. A case without
        // a value leaves its key missing, which is how a first launch looks.
        store.DeleteAll();
        if (c.mision) store.SetInt(keys::kMission, *c.mision);
        if (c.training) store.SetInt(keys::kTraining, *c.training);
        Open("Profersor");
        // On the first launch all three keys must have been made by the menu; in the later cases
        // the test wrote the first two and just the money key is new.
        EXPECT_TRUE(store.HasKey(keys::kMission));
        EXPECT_TRUE(store.HasKey(keys::kTraining));
        EXPECT_TRUE(store.HasKey(keys::kMoney));
        const char* missions[] = {"M1", "M2", "M3", "M4", "M5", "M6"};
        // The index counts from 0 and the buttons from 1: with missionsOpen 4, indices 0 to 3 must
        // be usable, which are M1 to M4.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Usable(missions[i]), i < c.missionsOpen) << c.mision.value_or(-1) << " button " << i + 1;
        EXPECT_EQ(Usable("Plan"), c.trainingButtons);
        EXPECT_EQ(Usable("Subte"), c.trainingButtons);
    }
}

// Money gets a default of 0 but experience does not, so without a saved value its text keeps the
// scene's "-". The scene is opened a second time for the menu to read the new values.
TEST_F(MainMenu, ShowsMoneyAndExperienceOnlyWhenSaved) {
    Open("Profersor");
    EXPECT_EQ(Get<ui::Text>("Menu/Money")->text, "0") << "the money key is made before the menu reads it";
    EXPECT_EQ(Get<ui::Text>("Menu/Exp")->text, "-");
    store.SetInt(keys::kMoney, 130);
    store.SetInt(keys::kExperience, 2050);
    Open("Profersor");
    EXPECT_EQ(Get<ui::Text>("Menu/Money")->text, "130");
    EXPECT_EQ(Get<ui::Text>("Menu/Exp")->text, "2050");
}

// The mission chosen and the progress reached are separate keys. Picking 2 with 4 reached must
// write 2 to the first and leave the second at 4, or missions 3 to 5 would close again.
TEST_F(MainMenu, ChoosingAnEarlierMissionKeepsTheLaterOnesOpen) {
    store.SetInt(keys::kMission, 4);
    Open("Profersor");
    ClickOn("Menu/Choose2");
    Step();
    EXPECT_EQ(Active(), "1_DemoScene_CharacterSelectionSinglePlayer");
    EXPECT_EQ(Saved(keys::kChosenMission), 2);
    EXPECT_EQ(Saved(keys::kMission), 4);
    EXPECT_EQ(SavedProgress(&store).MissionToPlay(), 2);
}

TEST_F(MainMenu, AMissionAfterALocalMatchIsSinglePlayerWithPlayerOnesSoldier) {
    Open("Profersor");
    auto* ps = world.assets().Get<PrPlayerSettings>("settings/players.json");
    ps->TypeSelected = PrPlayerSettings::GameMode::Cooperative;  // what the match left behind
    // Remembered before the click, so the check below proves that player 1's soldier is kept and
    // not merely that some soldier is there.
    const GameObject* first = ps->selectedCharacters[0].get();
    ClickOn("Menu/Choose2");
    EXPECT_EQ(ps->TypeSelected, PrPlayerSettings::GameMode::SinglePlayer) << "else the selection loads a match level";
    EXPECT_EQ(ps->selectedCharacters[0].get(), first);
    EXPECT_FALSE(ps->selectedCharacters[1]) << "player 2 would come along into the mission";
    EXPECT_EQ(ps->finalPlayerCount, 1);
    EXPECT_EQ(ps->playersInGame, (std::vector<bool>{true, false, false, false}));
}

// Opens its scene during set-up, unlike MainMenu, so menu_ points into that scene and must not be
// used once another one has loaded.
class GameTypeMenu : public FrontWorld {
protected:
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Types", "Arena"});
        files.Write("settings/players.json", R"({"type": "PrPlayerSettings"})");
        // The model sits at 150 and its copies step down by 100, so the lowest lies at -50. Back,
        // at -300, is clear of them all, which the test of a click beside the list relies on.
        json model = {{"name", "Model"},
                      {"position", {0, 150, 0}},
                      {"behaviours",
                       {{{"type", "RectTransform"}, {"sizeDelta", {400, 80}}},
                        {{"type", "Text"}, {"text", "model"}, {"raycastTarget", true}},
                        {{"type", "PrTitleID"}}}}};
        json back = ButtonJson("Back");
        back["position"] = {0, -300, 0};
        json canvas = {{"name", "Menu"}, {"behaviours", {{{"type", "Canvas"}}}}, {"children", {model, back}}};
        // Names and levels go together by index. The third level, Nowhere, is left out of the
        // build list on purpose, so choosing it must be refused and the menu stays.
        json menu = {{"name", "GameType"},
                     {"behaviours",
                      {{{"type", "PrMainMenu"},
                        {"playersSettings", "settings/players.json"},
                        {"menus", {"Single", "Coop", "Match"}},
                        {"levelsToLoad", {"Arena", "Arena", "Nowhere"}},
                        {"menuText", "Menu/Model"}}}}};
        Scene("Types", json::array({canvas, menu}));
        Scene("Arena", json::array({{{"name", "Floor"}}}));
        Open("Types");
        menu_ = world.Find("GameType")->GetComponent<PrMainMenu>();
    }
    PrMainMenu* menu_ = nullptr;
};

TEST_F(GameTypeMenu, EntriesAreCopiesOfTheModelDownTheScreen) {
    ASSERT_EQ(menu_->actualMenus.size(), 3u);
    const char* names[] = {"Single_GameObj", "Coop_GameObj", "Match_GameObj"};
    for (int i = 0; i < 3; ++i) {
        GameObject* e = menu_->actualMenus[static_cast<size_t>(i)].get();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name(), names[i]);
        EXPECT_FLOAT_EQ(e->transform().localPosition().y, 150.0f - 100.0f * static_cast<float>(i));
        EXPECT_EQ(e->GetComponent<PrTitleID>()->menuID, i);
    }
    EXPECT_FALSE(world.Find("Menu/Model") != nullptr) << "the model is hidden";
    EXPECT_EQ(menu_->menuSelected, 0);
    EXPECT_EQ(menu_->actualMenus[0]->GetComponent<ui::Text>()->color, menu_->playersSettings->SelectedTextColor);
    EXPECT_EQ(menu_->actualMenus[1]->GetComponent<ui::Text>()->color, menu_->playersSettings->UnselectedTextColor);
}

// A push counts once however long it is held, and the axis must read exactly 0 before the next one
// counts. From entry 0, up for five frames gives 2; 0.2 changes nothing; after 0, down for three
// frames gives 0. That makes two log lines in all.
TEST_F(GameTypeMenu, OneMovePerPushOfTheVerticalAxis) {
    Axis("Vertical", 1);  // up from the first entry wraps to the last
    Step(5);
    EXPECT_EQ(menu_->menuSelected, 2);
    Axis("Vertical", 0.2f);
    Step();
    EXPECT_EQ(menu_->menuSelected, 2) << "the axis must come back to exactly 0 first";
    Axis("Vertical", 0);
    Step();
    Axis("Vertical", -1);
    Step(3);
    EXPECT_EQ(menu_->menuSelected, 0) << "down from the last wraps to the first";
    EXPECT_EQ(Log::Count("Changing menu"), 2u);
}

// Uses the third pad to show that the list does not listen to the first alone. Four frames of down
// move one entry, from 0 to 1; two separate ups then go to 0 and round to 2.
TEST_F(GameTypeMenu, AnyPadsDpadMovesTheListOneEntryPerPush) {
    auto& pad = Input::Of(world).devices().pads[2];
    pad.connected = true;
    // The extra frame after letting go matters: without it two holds in a row would look like one
    // long push.
    auto hold = [&](PadButton b, int frames) {
        pad.buttons[static_cast<size_t>(b)] = true;
        Step(frames);
        pad.buttons[static_cast<size_t>(b)] = false;
        Step();
    };
    hold(PadButton::DpadDown, 4);
    EXPECT_EQ(menu_->menuSelected, 1);
    hold(PadButton::DpadUp, 1);
    hold(PadButton::DpadUp, 1);
    EXPECT_EQ(menu_->menuSelected, 2) << "up from the first wraps to the last";
}

// One push down selects entry 1, Coop, so its level must load and the settings must say
// Cooperative. The settings are fetched from the assets, which outlive the menu's scene.
TEST_F(GameTypeMenu, UseChoosesTheGameTypeAndLoadsItsScene) {
    Axis("Vertical", -1);
    Step();
    Axis("Vertical", 0);
    Press("Use");
    EXPECT_TRUE(Log::Contains("selected 1"));
    EXPECT_EQ(Active(), "Arena");
    auto* ps = world.assets().Get<PrPlayerSettings>("settings/players.json");
    EXPECT_EQ(ps->TypeSelected, PrPlayerSettings::GameMode::Cooperative);
}

// Pointing is enough to move the selection from 0 to 2, with no axis involved; Fire then chooses
// the entry under the mouse.
TEST_F(GameTypeMenu, TheMouseSelectsWhatItIsOver) {
    Input::Of(world).SetMousePresent(true);
    Vec2 c = menu_->actualMenus[2]->GetComponent<ui::RectTransform>()->screenRect().center();
    Input::Of(world).devices().mousePosition = c;
    Step();
    EXPECT_EQ(menu_->menuSelected, 2);
    Button("Fire", true);  // held: the entry is chosen; its scene is not built
    Step();
    EXPECT_TRUE(Log::Contains("selected 2"));
    EXPECT_TRUE(Log::Contains("Scene \"Nowhere\" is not in the build list; staying in \"Types\""));
    EXPECT_EQ(Active(), "Types");
}

TEST_F(GameTypeMenu, AClickOnAnotherButtonIsNotAChoice) {
    // ClickOn presses just the mouse key, so without this map the click would not be Fire and the
    // test would pass without proving anything.
    ASSERT_TRUE(Input::Of(world).LoadMapFile(std::string(RESCATE_SOURCE_DIR) + "/assets/input.json"));  // Fire is the mouse
    Input::Of(world).SetMousePresent(true);
    ClickOn("Menu/Back");
    EXPECT_FALSE(Log::Contains("selected 0"));
    EXPECT_EQ(Active(), "Types");
}

// Despite its name, rotate90 turns the pivot by 22.5 degrees a call: three calls make 67.5.
TEST(MenuBits, CameraPivotTurnsInSteps) {
    World world;
    GameObject* pivot = world.CreateObject("Pivot");
    auto* rot = world.CreateObject("Rot")->AddComponent<CameraRotation>();
    rot->cameraPivot = pivot;
    for (int i = 0; i < 3; ++i) rot->rotate90();
    EXPECT_NEAR(pivot->transform().eulerAngles().y, 67.5f, 1e-3f);
}

// CellFor works from the sizes passed in, so neither a grid object nor a scene is needed.
TEST(MenuBits, GridCellSizes) {
    EXPECT_EQ(AdjustGridLayoutCellSize::CellFor({1280, 720}, 3), Vec2(1250, 90));
    EXPECT_EQ(AdjustGridLayoutCellSize2::CellFor({1800, 1000}), Vec2(200, 200));
}

}  // namespace
}  // namespace rescate::test
