#include <gtest/gtest.h>

#include "frontend/FrontFixture.h"
#include "frontend/PrPauseMenu.h"

namespace rescate::test {
namespace {

using nlohmann::json;

class PauseMenu : public FrontWorld {
protected:
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Level", "Profersor"});
        json level = json::array({{{"name", "Pause"},
                                   {"behaviours", {{{"type", "Canvas"}}, {{"type", "PrPauseMenu"}, {"panel", "Pause/Panel"}, {"settingsPanel", "Pause/Settings"}}}},
                                   {"children", {ButtonJson("Panel"), ButtonJson("Settings")}}}});
        Scene("Level", level);
        Scene("Profersor", json::array({{{"name", "Menu"}}}));
        Open("Level");
        menu = Get<PrPauseMenu>("Pause");
    }
    void Escape() {
        auto& d = Input::Of(world).devices();
        d.keys[static_cast<size_t>(Key::Escape)] = true;
        Step();
        d.keys[static_cast<size_t>(Key::Escape)] = false;
        Step();
    }
    bool Shown(const char* path) { return world.Find(path) != nullptr; }
    PrPauseMenu* menu = nullptr;
};

TEST_F(PauseMenu, StopsGameTimeAndGivesItBack) {
    EXPECT_FALSE(Shown("Pause/Panel"));
    Escape();
    ASSERT_TRUE(menu->pausado);
    EXPECT_TRUE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 0);
    float game = world.time().time, real = world.time().unscaledTime;
    Step(30);
    EXPECT_EQ(world.time().time, game) << "nothing moves in the game while paused";
    EXPECT_GT(world.time().unscaledTime, real) << "the menus still run";

    menu->Ajustes();
    EXPECT_TRUE(Shown("Pause/Settings"));
    Escape();  // back from the settings to the pause menu, still paused
    EXPECT_TRUE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 0);

    Escape();
    EXPECT_FALSE(menu->pausado);
    EXPECT_FALSE(Shown("Pause/Panel"));
    EXPECT_EQ(world.time().timeScale, 1);
    Step();
    EXPECT_GT(world.time().time, game);
}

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

}  // namespace
}  // namespace rescate::test
