/*
 * Checks the game controller's rules in the small level: who is spawned and where, teams, views,
 * lives, death, respawn, spawn points and the end zone. Tests load a level, drive it with scripted
 * input or direct calls, run frames and compare the characters, the log and the number of scene
 * loads. Several run a table of cases in one world, loading a level for each, and clear the log
 * per case where they look for a message. The viewport table needs no level, because SplitViewport
 * is called without a controller.
 */
#include <gtest/gtest.h>

#include "game/GameLevel.h"

namespace rescate::test {

// Registers the method under its name as a string, so the two have to change together. It stands
// in a source file because several test files include the header with the class.
RESCATE_REFLECT(MaskProbe) { r.message<&MaskProbe::inicializaJugar>("inicializaJugar"); }


// A rectangle is x, y, width and height as fractions of the screen. With three players the first
// gets a centred view from x 0.25 to 0.75, and the other two share the half at y 0. There is no
// rectangle for a single player or for an index outside the count, such as 2 of 2 or -1.
TEST(SplitScreen, ViewportTable) {
    struct Case {
        int players, index;
        std::optional<Vec4> rect;
    } cases[] = {{2, 0, Vec4(0, 0, 0.5f, 1)},
                 {2, 1, Vec4(0.5f, 0, 0.5f, 1)},
                 {2, 2, std::nullopt},
                 {3, 0, Vec4(0.25f, 0.5f, 0.5f, 0.5f)},
                 {3, 1, Vec4(0, 0, 0.5f, 0.5f)},
                 {3, 2, Vec4(0.5f, 0, 0.5f, 0.5f)},
                 {3, 3, std::nullopt},
                 {4, 0, Vec4(0, 0.5f, 0.5f, 0.5f)},
                 {4, 3, Vec4(0.5f, 0, 0.5f, 0.5f)},
                 {1, 0, std::nullopt},
                 {4, -1, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(PrGameSetup::SplitViewport(c.players, c.index), c.rect) << c.players << "/" << c.index;
}

TEST_F(GameSetup, SpawnsEachPlayerUnderTheControllerWithNumberAndScreenLayout) {
    Load({.mode = "Coop", .players = 3, .split = true});
    for (int i = 0; i < 3; ++i) {
        GameObject* c = Character(i);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->transform().parent(), &setup->transform());
        EXPECT_EQ(c->transform().position(), Vec3(i * 10.0f, 0, 0));
        EXPECT_EQ(setup->ControllerOf(i)->playerNmb, i + 1);
        EXPECT_TRUE(Inv(i)->splitActive);
        EXPECT_EQ(Inv(i)->splitPlayers, 3);
        EXPECT_EQ(Inv(i)->colorMode, 2);
        EXPECT_TRUE(c->transform().Find("CamRig")->gameObject().activeSelf());
        auto* cam = c->transform().Find("CamRig/Offset/Camera")->gameObject().GetComponent<Camera>();
        // SplitViewport has a value for indices 0 to 2 of three players, so the optional can be
        // dereferenced.
        EXPECT_EQ(cam->rect, *PrGameSetup::SplitViewport(3, i));
    }
    // The fourth slot is marked as in the game, yet the count of 3 leaves it empty.
    EXPECT_EQ(Character(3), nullptr);
}

TEST_F(GameSetup, WeaponNamesByWeaponNumber) {
    Load({});
    // The position in the weapon list is the weapon's number. The template without a PrWeapon
    // keeps its place with an empty name, so the numbers after it would not shift.
    EXPECT_EQ(setup->weaponNames, (std::vector<std::string>{"Pistol", ""}));
}

TEST_F(GameSetup, SharedScreenHidesOwnCameraAndDamageOverlay) {
    Load({.mode = "DeathMatch", .players = 2});
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Character(i)->transform().Find("CamRig")->gameObject().activeSelf());
        EXPECT_FALSE(Character(i)->transform().Find("Damage")->gameObject().activeSelf());
        // In DeathMatch a player's team is the player's own index, from 0, whereas the two teams
        // of TeamDeathMatch are numbered from 1.
        EXPECT_EQ(Inv(i)->team, i);
        EXPECT_EQ(Inv(i)->colorMode, 1);
        EXPECT_TRUE(setup->ControllerOf(i)->JoystickEnabled);
    }
}

TEST_F(GameSetup, TeamDeathMatchAlwaysHasFourPlayersInTwoTeams) {
    Load({.mode = "TeamDeathMatch", .players = 2});
    // The level asked for 2 players; the mode raises the count to 4.
    EXPECT_EQ(setup->actualPlayerCount, 4);
    const int teams[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Inv(i)->team, teams[i]);
        EXPECT_EQ(Inv(i)->colorMode, 3);
        // The colour index counts from 0, so team 2 uses colour 1.
        EXPECT_EQ(Inv(i)->colorTeam, teams[i] - 1);
    }
}

TEST_F(GameSetup, SlotsNotInGameAreNotSpawned) {
    // The count would admit both players, but the second slot's flag is false, and a character
    // needs both.
    Load({.mode = "Coop", .players = 2, .inGame = {true, false, false, false}});
    EXPECT_NE(Character(0), nullptr);
    EXPECT_EQ(Character(1), nullptr);
}

TEST_F(GameSetup, LivesFromSettings) {
    struct Case {
        // A setting of -1 turns into 99999 lives, while 3 and 0 are taken as they are.
        int configured, expected;
    } cases[] = {{-1, 99999}, {3, 3}, {0, 0}};
    for (const Case& c : cases) {
        Level l;
        l.useLives = true;
        l.lives = c.configured;
        Load(l);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(setup->livesPerPlayer[static_cast<size_t>(i)], c.expected);
        // Before anyone dies, the death position of a slot is its spawn point: index 2 gives x =
        // 20.
        EXPECT_EQ(setup->playersDeathPos[2], Vec3(20, 0, 0));
    }
}

TEST_F(GameSetup, DeadSinglePlayerWithLivesReloadsTheLevel) {
    Load({.useLives = true, .lives = 2});
    // Read after Load, so that loading the level itself does not count towards the reload expected
    // below.
    const int loads = world.scenes().loadCount();
    Press("Player1Start");  // alive: nothing
    EXPECT_EQ(world.scenes().loadCount(), loads);
    Inv(0)->isDead = true;
    Press("Player1Start");
    EXPECT_EQ(world.scenes().loadCount(), loads + 1);
    EXPECT_FALSE(Log::Contains("Player can\xc2\xb4t respawn, you must restart the game using F5"));
}

TEST_F(GameSetup, DeadSinglePlayerWithoutLivesLeftOnlyLosesTheBody) {
    struct Case {
        bool useLives;
        // Two ways to have no life to spend: lives are in use but 0 are left, or 3 are configured
        // and lives are switched off.
        int lives;
    } cases[] = {{true, 0}, {false, 3}};
    for (const Case& c : cases) {
        Log::ClearCapture();
        Load({.useLives = c.useLives, .lives = c.lives});
        const int loads = world.scenes().loadCount();
        Inv(0)->isDead = true;
        Press("Player1Start");
        EXPECT_EQ(world.scenes().loadCount(), loads);
        EXPECT_EQ(Character(0), nullptr);
        // The escaped bytes are part of the logged text, so a plain apostrophe here would not
        // match.
        EXPECT_TRUE(Log::Contains("Player can\xc2\xb4t respawn, you must restart the game using F5"));
    }
}

TEST_F(GameSetup, DeathWithLivesIsGameOverAndFreezesThePlayers) {
    struct Case {
        bool useLives;
        int lives;
        bool gameOver;
    } cases[] = {{true, 3, true}, {true, 0, false}, {false, 3, false}};
    for (const Case& c : cases) {
        Log::ClearCapture();
        Load({.useLives = c.useLives, .lives = c.lives});
        Character(0)->transform().SetPosition({3, 0, 4});
        // The message climbs from the character to the controller, its parent. The argument is the
        // player number, from 1, so it lands in slot 0.
        Character(0)->SendMessageUpwards(Name("PlayerDied"), 1);
        EXPECT_EQ(setup->playersDeathPos[0], Vec3(3, 0, 4));
        EXPECT_EQ(Log::Contains("You Lose"), c.gameOver);
        // A game over stops the player and sets isDead. In the other two cases the death position
        // is still recorded, but the player can move and is not marked dead.
        EXPECT_EQ(setup->ControllerOf(0)->m_CanMove, !c.gameOver);
        EXPECT_EQ(Inv(0)->isDead, c.gameOver);
    }
}

TEST_F(GameSetup, RandomRespawnWithEveryPointTakenDrawsThirteenTimes) {
    Load({.mode = "DeathMatch", .players = 2});
    // With all four points marked as taken, no draw can find a free one, so the search runs to its
    // limit.
    setup->spawnPointFull.assign(4, true);
    // A copy of the world's generator, taken before the respawn, replays the same draws. The
    // thirteenth one names the point used, although it is taken, and an equal next number
    // afterwards shows that both generators made the same number of draws.
    Random expected = world.random();
    int last = 0;
    for (int i = 0; i < 13; ++i) last = expected.Range(0, 4);
    setup->SpawnPlayer(1, true);
    EXPECT_EQ(world.random().NextU32(), expected.NextU32());
    EXPECT_EQ(Character(1)->transform().position(), Vec3(last * 10.0f, 0, 0));
}

TEST_F(GameSetup, VersusRespawnWithLivesStandsWhereThePlayerDied) {
    Load({.mode = "DeathMatch", .players = 2, .useLives = true});
    Character(1)->transform().SetPosition({5, 0, 7});
    // Records (5, 0, 7) as the death position of player 2, index 1. The start press below puts the
    // new character there and not on a spawn point.
    setup->PlayerDied(2);
    Inv(1)->isDead = true;
    Press("Player2Start");
    GameObject* again = Character(1);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(Inv(1)->isDead);
    EXPECT_EQ(again->transform().position(), Vec3(5, 0, 7));
    // Turned like one of the spawn points (0, 90, 180 or 270 degrees).
    float yaw = math::EulerAngles(again->transform().rotation()).y;
    // The half degree keeps a yaw just under a quarter turn from wrapping: 89.9 becomes 90.4 and
    // leaves 0.4, which passes, where 89.9 by itself would leave 89.9. A yaw of 45 leaves 45.5 and
    // fails.
    EXPECT_NEAR(std::fmod(yaw + 0.5f, 90.0f), 0.5f, 0.6f) << yaw;
}

TEST_F(GameSetup, SpawnPointFreesItselfWhenItsCharacterIsRemoved) {
    Load({});
    auto* point = world.Find("Spawns/S2")->GetComponent<PrSpawnPoint>();
    EXPECT_FALSE(world.Find("Spawns/S2")->transform().Find("Marker")->gameObject().activeSelf());
    auto* ctrl = setup->ControllerOf(0);
    // Calls the contact handler directly, so the character need not really stand on the point. The
    // next frame carries the state to the controller.
    point->ColliderStaying(*ctrl);
    Step();
    EXPECT_TRUE(setup->spawnPointFull[2]);
    setup->DestroyPlayer(0);
    Step(2);  // gone at the end of the first frame, no exit reported
    EXPECT_FALSE(point->isFull);
    // The point clears its own flag first; the controller's list follows a frame later.
    Step();
    EXPECT_FALSE(setup->spawnPointFull[2]);
}

TEST_F(GameSetup, MasksAreNeverPutOnInTraining) {
    struct Case {
        const char* scene;
        int calls;
    } cases[] = {{"Arena", 1}, {"Training", 0}};
    for (const Case& c : cases) {
        // The level is the same under both names, so the scene name alone decides whether the
        // masks are called.
        Load({.masks = true}, c.scene);
        EXPECT_EQ(world.Find("Mascaras")->GetComponent<MaskProbe>()->calls, c.calls) << c.scene;
    }
}

TEST_F(GameSetup, EndZoneCompletesTheLevelWhenEveryPlayerArrived) {
    Load({.mode = "Coop", .players = 2});
    auto* zone = world.Find("Game/End")->GetComponent<PrEndLevelZone>();
    zone->ObjectStaying(*Character(0));
    EXPECT_TRUE(Log::Contains("entering End Zone"));
    EXPECT_TRUE(Log::Contains("player is here 1"));
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    // The zone is told about a character as long as it stays inside, so it has to count players
    // and not calls: one player reported twice is still 1 of 2.
    zone->ObjectStaying(*Character(0));  // repeats are ignored
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::inGame);
    zone->ObjectStaying(*Character(1));
    EXPECT_EQ(setup->stage, PrGameSetup::GameStage::levelComplete);
}

TEST_F(GameSetup, NewMatchKeysRespawnEveryone) {
    Load({.mode = "Coop", .players = 1});
    // Keys go in the fourth member of a script entry, whereas Press puts its buttons in the third.
    script.Add({world.time().frameCount, {}, {}, {{Key::F6, true}}, {}});
    script.Add({world.time().frameCount + 1, {}, {}, {{Key::F6, false}}, {}});
    GameObject* before = Character(0);
    Step(2);
    EXPECT_EQ(setup->actualPlayerCount, 2);
    int aimPoints = 0;  // one per living character, none left behind
    // Each match result adds 0 or 1. A target left over from the replaced character would make the
    // sum 3.
    for (Transform* c : setup->transform().children()) aimPoints += c->gameObject().name() == "JoystickTarget";
    EXPECT_EQ(aimPoints, 2);
    EXPECT_NE(Character(0), before);
    EXPECT_NE(Character(1), nullptr);
}

}  // namespace rescate::test
