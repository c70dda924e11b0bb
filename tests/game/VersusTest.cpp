#include <gtest/gtest.h>

#include "game/GameLevel.h"
#include "platform/ui/Text.h"

namespace rescate::test {
namespace {

const Name kNewFrag{"NewFrag"};

class Versus : public GameSetup {
protected:
    // A character reports its death with the team to credit, as it does when it dies.
    void Frag(int dying, int credited) { Character(dying)->SendMessageUpwards(kNewFrag, credited); }
    // Below the game controller, where hidden objects are found too.
    GameObject& Hud(const char* path) {
        Transform* t = setup->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    ui::Text* Text(const char* path) { return Hud(path).GetComponent<ui::Text>(); }
    std::string Shown(const char* path) { return Text(path)->text; }
    bool Active(const char* path) { return Hud(path).activeSelf(); }
};

}  // namespace

TEST_F(Versus, AFragCountsForTheKillerOnly) {
    // In death match the team number is the player index; a negative one names the player
    // who killed themselves (or a team-mate, in team play) and credits nobody.
    struct Case {
        const char* mode;
        int credited;
        std::vector<int> players;
        std::vector<int> teams;
        const char* log;
    } cases[] = {
        {"DeathMatch", 1, {0, 1, 0, 0}, {0, 0}, nullptr},
        {"DeathMatch", -1, {-1, 0, 0, 0}, {0, 0}, "EnemyTeam Game 0"},
        {"DeathMatch", -4, {0, 0, 0, -1}, {0, 0}, "EnemyTeam Game 3"},
        {"DeathMatch", 9, {0, 0, 0, 0}, {0, 0}, nullptr},
        {"DeathMatch", -9, {0, 0, 0, 0}, {0, 0}, nullptr},
        {"TeamDeathMatch", 2, {0, 0, 0, 0}, {0, 1}, "Frag By 1"},
        {"TeamDeathMatch", ~1, {0, 0, 0, 0}, {0, 0}, nullptr},
        {"TeamDeathMatch", ~2, {0, 0, 0, 0}, {0, 0}, nullptr},
        {"Coop", 1, {0, 0, 0, 0}, {0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        Log::ClearCapture();
        Load({.mode = c.mode, .players = 4, .versusHud = true});
        Frag(0, c.credited);
        EXPECT_EQ(setup->playersFrags, c.players) << c.mode << " " << c.credited;
        EXPECT_EQ(setup->teamFrags, c.teams) << c.mode << " " << c.credited;
        if (c.log) {
            EXPECT_TRUE(Log::Contains(c.log)) << c.log;
        }
        EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    }
}

TEST_F(Versus, TheWinnerIsDeclaredAtExactlyFragsToWin) {
    Load({.mode = "DeathMatch", .players = 3, .versusHud = true, .game = {{"fragsToWin", 3}}});
    EXPECT_FALSE(Active("Hud/Winner"));
    EXPECT_EQ(Shown("Hud/Players/P1"), "P1 00");
    EXPECT_EQ(Text("Hud/Players/P2")->color, (Color{0, 1, 0, 1}));
    Frag(0, 1);
    Frag(2, 1);
    EXPECT_EQ(Shown("Hud/Players/P2"), "P2 02");
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    EXPECT_FALSE(Active("Hud/Winner"));
    Frag(0, 1);
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::EndedMatch);
    EXPECT_TRUE(Active("Hud/Winner"));
    EXPECT_EQ(Shown("Hud/Winner"), "Player 2 Wins");
    EXPECT_EQ(Text("Hud/Winner")->color, (Color{0, 1, 0, 1}));
    // Frags after the win change nothing.
    Frag(1, 2);
    EXPECT_EQ(setup->playersFrags, (std::vector<int>{0, 3, 0, 0}));
    // A start button after the win starts a new match from nothing.
    Press("Player3Start");
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    EXPECT_EQ(setup->playersFrags, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(Active("Hud/Winner"));
    EXPECT_EQ(Shown("Hud/Players/P2"), "P2 00");
}

TEST_F(Versus, TeamFragsSumTheirMembers) {
    Load({.mode = "TeamDeathMatch", .players = 2, .versusHud = true, .game = {{"fragsToWin", 3}}});
    EXPECT_FALSE(Active("Hud/Players"));
    EXPECT_TRUE(Active("Hud/Teams"));
    // Players 3 and 4 are the blue team; each kill by either of them is one for the team.
    Frag(0, Inv(2)->team);
    Frag(1, Inv(3)->team);
    Frag(2, Inv(0)->team);
    EXPECT_EQ(setup->teamFrags, (std::vector<int>{1, 2}));
    EXPECT_EQ(Shown("Hud/Teams/Red"), "01");
    EXPECT_EQ(Shown("Hud/Teams/Blue"), "02");
    Frag(0, Inv(3)->team);
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::EndedMatch);
    EXPECT_EQ(Shown("Hud/Winner"), "BLUE TEAM WINS");
    EXPECT_EQ(Text("Hud/Winner")->color, (Color{0.2f, 0.4f, 1, 1}));
    EXPECT_TRUE(Log::Contains("Wining Team 1"));
}

TEST_F(Versus, ALonePlayerHasNoFragCounters) {
    Load({.mode = "DeathMatch", .players = 1, .versusHud = true});
    EXPECT_TRUE(Log::Contains("Un Solo player"));
    for (const char* p : {"Hud/Players/P1", "Hud/Players/P2"}) EXPECT_EQ(Shown(p), "") << p;
}

}  // namespace rescate::test
