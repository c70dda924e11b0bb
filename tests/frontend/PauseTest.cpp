/*
 * Plays a level with a pause menu and a settings panel inside it, using keys, pad buttons and
 * direct calls to the menu's methods. The pause tests watch the time scale, which the menu sets to
 * 0 and must later give back, both on resuming and on leaving for another scene. The settings
 * tests change key bindings and check them in three places: the panel's texts and action list, the
 * saved file, and the live input. That file lies in the throw-away asset folder, so nothing
 * outlasts the test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/FrontFixture.h"
#include "frontend/PrPauseMenu.h"
#include "frontend/PrSettingsMenu.h"
#include "platform/input/UserSettings.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

using nlohmann::json;

class PauseMenu : public FrontWorld {
protected:
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Level", "Profersor"});
        // The rebinding tests depend on this map: Roll has a second key, q, and Horizontal has one
        // key each way plus a stick, which must not be listed as a key.
        files.Write("input.json", R"({"axes": [{"name": "Roll", "type": "buttons", "positive": "space", "altPositive": "q"},
                                               {"name": "Horizontal", "type": "buttons", "positive": "d", "negative": "a"},
                                               {"name": "Horizontal", "type": "joystick", "axis": 0, "joy": 1, "dead": 0.19}]})");
        // The component sits on Settings and hides just the Panel below it, so Pause/Settings can
        // be found while the panel is closed.
        json settings = {{"name", "Settings"},
                         {"behaviours",
                          {{{"type", "PrSettingsMenu"},
                            {"panel", "Pause/Settings/Panel"},
                            {"actionText", "Pause/Settings/Panel/Action:Text"},
                            {"keyText", "Pause/Settings/Panel/Key:Text"},
                            {"settingsPath", files.Path("user/settings.json")}}}},
                         {"children", {{{"name", "Panel"}, {"children", {TextJson("Action"), TextJson("Key")}}}}}};
        json level = json::array({{{"name", "Pause"},
                                   {"behaviours", {{{"type", "Canvas"}}, {{"type", "PrPauseMenu"}, {"panel", "Pause/Panel"}, {"settingsPanel", "Pause/Settings"}}}},
                                   {"children", {ButtonJson("Panel"), settings}}}});
        Scene("Level", level);
        Scene("Profersor", json::array({{{"name", "Menu"}}}));
        Open("Level");
        menu = Get<PrPauseMenu>("Pause");
    }
    // One frame down and one frame up, so that a second Tap of the same key is a new press and not
    // a longer hold.
    void Tap(Key k) {
        auto& d = Input::Of(world).devices();
        d.keys[static_cast<size_t>(k)] = true;
        Step();
        d.keys[static_cast<size_t>(k)] = false;
        Step();
    }
    void Escape() { Tap(Key::Escape); }
    static json TextJson(const char* name) {
        return {{"name", name}, {"behaviours", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}};
    }
    // Find gives null for a hidden object, so this tells whether the panel is showing, not whether
    // it exists.
    bool Shown(const char* path) { return world.Find(path) != nullptr; }
    PrPauseMenu* menu = nullptr;
};

TEST_F(PauseMenu, StopsGameTimeAndGivesItBack) {
    EXPECT_FALSE(Shown("Pause/Panel"));
    Escape();
    ASSERT_TRUE(menu->pausado);
    EXPECT_TRUE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 0);
    // Two clocks are kept: game time must stand still during the pause while unscaled time runs
    // on.
    float game = world.time().time, real = world.time().unscaledTime;
    Step(30);
    EXPECT_EQ(world.time().time, game) << "nothing moves in the game while paused";
    EXPECT_GT(world.time().unscaledTime, real) << "the menus still run";

    menu->Ajustes();
    EXPECT_TRUE(Shown("Pause/Settings/Panel"));
    EXPECT_FALSE(Shown("Pause/Panel"));
    Escape();  // back from the settings to the pause menu, still paused
    EXPECT_FALSE(Shown("Pause/Settings/Panel"));
    EXPECT_TRUE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 0);

    Escape();
    EXPECT_FALSE(menu->pausado);
    EXPECT_FALSE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 1);
    // Time moves with frames, so one must run after resuming before the clock can be seen to
    // advance.
    Step();
    EXPECT_GT(world.time().time, game);
}

// B goes back one level, from settings to pause menu to play, and does nothing in play itself.
// Back is what opens the pause menu from a pad.
TEST_F(PauseMenu, PadBClosesOnePanelAtATimeButNeverPausesPlay) {
    auto& pad = Input::Of(world).devices().pads[0];
    pad.connected = true;
    auto padB = [&] {
        pad.buttons[static_cast<size_t>(PadButton::B)] = true;
        Step();
        pad.buttons[static_cast<size_t>(PadButton::B)] = false;
        Step();
    };
    padB();
    EXPECT_FALSE(menu->pausado) << "B is a move in play";
    pad.buttons[static_cast<size_t>(PadButton::Back)] = true;
    Step();
    pad.buttons[static_cast<size_t>(PadButton::Back)] = false;
    Step();
    ASSERT_TRUE(menu->pausado) << "the pad's Back button pauses";
    menu->Ajustes();
    padB();
    EXPECT_FALSE(Shown("Pause/Settings/Panel"));
    EXPECT_TRUE(menu->pausado) << "the settings closed, the pause menu stays";
    padB();
    EXPECT_FALSE(menu->pausado);
    EXPECT_EQ(world.time().timeScale, 1);
}

// Pausing remembers the time scale it found. Found at 0, it must resume to 0, or the game would
// run on behind the revive panel; found at 1, leaving for the main menu must put 1 back before the
// new scene plays.
TEST_F(PauseMenu, LeavingThePausedLevelDoesNotFreezeTheNextScene) {
    world.time().timeScale = 0;  // a revive panel holds the game
    menu->Pausar();
    menu->Reanudar();
    EXPECT_EQ(world.time().timeScale, 0) << "resuming gives back what was there before";
    world.time().timeScale = 1;
    menu->Pausar();
    menu->MenuPrincipal();
    Step();
    EXPECT_EQ(Active(), "Profersor");
    EXPECT_EQ(world.time().timeScale, 1);
}

// Follows one change from the panel to the file and into play. After CambiarTecla the next key
// pressed becomes the new one, except Escape, which cancels and must not also close the settings
// or the pause.
TEST_F(PauseMenu, SettingsRebindAKeyAndKeepIt) {
    menu->Pausar();
    menu->Ajustes();
    auto* settings = Get<PrSettingsMenu>("Pause/Settings");
    ASSERT_EQ(settings->actions().size(), 3u) << "Roll, and each way of Horizontal; the stick is no key";
    EXPECT_EQ(Get<ui::Text>("Pause/Settings/Panel/Action")->text, "Roll");
    EXPECT_EQ(Get<ui::Text>("Pause/Settings/Panel/Key")->text, "space");

    settings->CambiarTecla();
    Tap(Key::Escape);  // gives up the change, the menu stays
    EXPECT_TRUE(settings->abierto);
    EXPECT_TRUE(menu->pausado);
    settings->CambiarTecla();
    Tap(Key::R);
    EXPECT_EQ(Get<ui::Text>("Pause/Settings/Panel/Key")->text, "r");
    settings->MusicVolume(0.25f);
    settings->DeadZone(0.4f);

    // Read into a fresh object from disk, so the values can only come from what the menu saved.
    UserSettings saved;
    ASSERT_TRUE(saved.Load(files.Path("user/settings.json")));
    EXPECT_EQ(saved.bindings["Roll"]["positive"], "r");
    EXPECT_EQ(saved.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(saved.gamepadDeadZone, 0.4f);
    Input& in = Input::Of(world);
    in.devices().keys[static_cast<size_t>(Key::R)] = true;
    Step();
    EXPECT_TRUE(in.GetButton(Name("Roll"))) << "the new key works at once";
    in.devices().keys[static_cast<size_t>(Key::R)] = false;

    // The list runs Roll, Horizontal +, Horizontal -. One step on shows the second; two steps back
    // pass Roll and wrap to the third.
    settings->AccionSiguiente();
    EXPECT_EQ(Get<ui::Text>("Pause/Settings/Panel/Action")->text, "Horizontal +");
    settings->AccionAnterior();
    settings->AccionAnterior();
    EXPECT_EQ(Get<ui::Text>("Pause/Settings/Panel/Action")->text, "Horizontal -") << "stepping wraps round";
}

// Each case starts from space, d and a. Giving Roll the key d hands space to Horizontal +, so no
// action is left without a key. A second key is not swapped: q is refused to Horizontal - but
// allowed to Roll, which owns it. f5 and f9 are refused since the game uses them itself.
TEST_F(PauseMenu, ARebindOntoATakenKeySwapsTheTwoOrSaysWhyNot) {
    struct Case {
        const char* action;
        Key key;
        bool taken;
        const char* said;
        const char* roll;  // the keys of Roll, Horizontal + and Horizontal - afterwards
        const char* right;
        const char* left;
    } cases[] = {
        {"Roll", Key::D, true, "Key of Roll is now d; Horizontal + takes space", "d", "space", "a"},
        {"Horizontal +", Key::A, true, "Key of Horizontal + is now a; Horizontal - takes d", "space", "a", "d"},
        {"Horizontal -", Key::Q, false, "q is already the second key of Roll", "space", "d", "a"},
        {"Roll", Key::F5, false, "f5 restarts the match: pick another key", "space", "d", "a"},
        {"Roll", Key::F9, false, "f9 compiles the level again: pick another key", "space", "d", "a"},
        {"Roll", Key::Q, true, "Key of Roll is now q", "q", "d", "a"},  // its own second key
    };
    auto* settings = Get<PrSettingsMenu>("Pause/Settings");
    // Finds an action by its name and side, as both ways of Horizontal share one name. A pair that
    // is not listed gives "?", which matches no expected key.
    auto keyOf = [&](const char* name, const char* side) {
        for (const auto& a : settings->actions())
            if (a.name == name && a.side == side) return a.key;
        return std::string("?");
    };
    for (const Case& c : cases) {
        // With the saved file gone, opening the settings starts again from the map's own keys, so
        // no case inherits the swap of the one before.
        std::filesystem::remove(files.Path("user/settings.json"));
        Log::ClearCapture();
        settings->Abrir();
        // Steps until the wanted action shows. The count stops the loop after one full round if
        // the name is not there.
        for (size_t i = 0; i < settings->actions().size() && Get<ui::Text>("Pause/Settings/Panel/Action")->text != c.action; ++i)
            settings->AccionSiguiente();
        EXPECT_EQ(settings->Rebind(c.key), c.taken) << c.said;
        EXPECT_TRUE(Log::Contains(c.said)) << c.said;
        EXPECT_EQ(keyOf("Roll", "positive"), c.roll) << c.said;
        EXPECT_EQ(keyOf("Horizontal", "positive"), c.right) << c.said;
        EXPECT_EQ(keyOf("Horizontal", "negative"), c.left) << c.said;
        UserSettings saved;
        saved.Load(files.Path("user/settings.json"));
        // A refused change may leave nothing saved for Roll, and then the map's space still holds.
        // For the same reason the result of Load is not checked.
        EXPECT_EQ(saved.bindings.count("Roll") ? saved.bindings["Roll"]["positive"] : "space", c.roll) << "kept as shown";
    }
    // The swap is live: the old Roll key now walks right.
    std::filesystem::remove(files.Path("user/settings.json"));
    // The action shown is Roll, which the last case picked and which is also first in the list, so
    // the d goes to Roll and space to Horizontal +.
    settings->Abrir();
    settings->Rebind(Key::D);
    Input& in = Input::Of(world);
    in.devices().keys[static_cast<size_t>(Key::Space)] = true;
    Step(5);
    EXPECT_GT(in.GetAxisRaw(Name("Horizontal")), 0);
    EXPECT_FALSE(in.GetButton(Name("Roll")));
    in.devices().keys[static_cast<size_t>(Key::Space)] = false;
}

}  // namespace
}  // namespace rescate::test
