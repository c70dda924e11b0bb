/*
 * Runs a match from the level's start to the next scene. Start takes over the selection and level
 * records, sizes the per-slot lists and calls StartGame, which resets the scores, spawns the
 * players and sets up the camera and the mode's own parts. Update then watches the debug keys,
 * start buttons and spawn points, while deaths and end zone arrivals come in as messages. The
 * lists of characters, controllers, inventories, lives and death positions share one index, the
 * player's slot from 0, whereas messages carry numbers from 1.
 */
#include "game/PrGameSetup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cameras/PrTopDownCamera.h"
#include "cameras/PrTopDownMutiplayerCam.h"
#include "cameras/SplitScreen.h"
#include "character/CharacterInventoryLink.h"
#include "character/PrBotPilot.h"
#include "character/PrTopDownCharController.h"
#include "enemies/PrEnemyAI.h"
#include "game/PrEnemySpawner.h"
#include "game/PrSpawnPoint.h"
#include "objectives/PrObjectivesManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

RESCATE_ENUM_NAMES(rescate::GameMode, "SinglePlayer", "Coop", "DeathMatch", "TeamDeathMatch", "TowerDefense",
                   "Survival");
RESCATE_ENUM_NAMES(rescate::PrGameSetup::GameStage, "inGame", "EndedMatch", "levelComplete");
RESCATE_ENUM_NAMES(rescate::PrGameSetup::SurvivalStage, "Start", "InWave", "WaitingWave", "EndedMatch");

namespace rescate {
namespace {
// Indexed by slot, so entry 0 is player 1's button.
const Name kPlayerStart[PrGameSetup::kMaxPlayers] = {Name("Player1Start"), Name("Player2Start"),
                                                     Name("Player3Start"), Name("Player4Start")};
const Name kInicializaJugar{"inicializaJugar"};
const Name kSplitDivider{"SplitDivider"};

bool IsVersus(GameMode m) { return m == GameMode::DeathMatch || m == GameMode::TeamDeathMatch; }
// SinglePlayer and TowerDefense are left out: StartGame makes no shared camera for them, and
// PlayerDied does not refresh one.
bool UsesSharedCamera(GameMode m) {
    return m == GameMode::Coop || m == GameMode::DeathMatch || m == GameMode::TeamDeathMatch || m == GameMode::Survival;
}
}  // namespace

RESCATE_REFLECT(PrGameSetup) {
    using C = PrGameSetup;
    r.field("mode", &C::mode)
        .field("actualPlayerCount", &C::actualPlayerCount)
        .field("playersPrefabs", &C::playersPrefabs)
        .field("actualPlayerPrefabs", &C::actualPlayerPrefabs)
        .field("playersControllers", &C::playersControllers)
        .field("playersInventorys", &C::playersInventorys)
        .field("playersForCamera", &C::playersForCamera)
        .field("playersSpawnPos", &C::playersSpawnPos)
        .field("spawnPointFull", &C::spawnPointFull)
        .field("playersSettings", &C::playersSettings)
        .field("levelSettings", &C::levelSettings)
        .field("weaponList", &C::weaponList)
        .field("objectivesManager", &C::objectivesManager)
        .field("weaponNames", &C::weaponNames)
        .field("stage", &C::stage)
        .field("actualLevel", &C::actualLevel)
        .field("pickups", &C::pickups)
        .field("playersDeathPos", &C::playersDeathPos)
        .field("useLives", &C::useLives)
        .field("livesPerPlayer", &C::livesPerPlayer)
        .field("playerReachedEndZone", &C::playerReachedEndZone)
        .field("LevelCompleteUI", &C::LevelCompleteUI)
        .field("GameOverUI", &C::GameOverUI)
        .field("actualGameOverUI", &C::actualGameOverUI)
        .field("actualLevelCompleteUI", &C::actualLevelCompleteUI)
        .field("fragsToWin", &C::fragsToWin)
        .field("fragCounter", &C::fragCounter)
        .field("playersFrags", &C::playersFrags)
        .field("playerWinsText", &C::playerWinsText)
        .field("playerSettings", &C::playerSettings)
        .field("teamfragCounter", &C::teamfragCounter)
        .field("teamFrags", &C::teamFrags)
        .field("survivalStage", &C::survivalStage)
        .field("survivalSetup", &C::survivalSetup)
        .field("enemySpawners", &C::enemySpawners)
        .field("actualWave", &C::actualWave)
        .field("actualWaveHUD", &C::actualWaveHUD)
        .field("waveEnemiesSpawned", &C::waveEnemiesSpawned)
        .field("waveEnemiesDeath", &C::waveEnemiesDeath)
        .field("totalEnemiesSpawned", &C::totalEnemiesSpawned)
        .field("displayTimer", &C::displayTimer)
        .field("HUDSurvivalTimer", &C::HUDSurvivalTimer)
        .field("HUDSurvivalActualWave", &C::HUDSurvivalActualWave)
        .field("survivalTimer", &C::survivalTimer)
        .field("interWavesTimer", &C::interWavesTimer)
        .field("actualWaveTimer", &C::actualWaveTimer)
        .field("waveSpawnTimer", &C::waveSpawnTimer)
        .field("timeBetweenSpawn", &C::timeBetweenSpawn)
        .field("useSplitScreen", &C::useSplitScreen)
        .field("splitDividerWidth", &C::splitDividerWidth)
        .field("splitDividerColor", &C::splitDividerColor)
        .field("useSingleScreenCameraLimits", &C::useSingleScreenCameraLimits)
        .field("multiplayerCam", &C::multiplayerCam)
        .field("targetHeightVariation", &C::targetHeightVariation)
        .field("targetHeightDistanceFactor", &C::targetHeightDistanceFactor)
        .field("targetHeightCorrection", &C::targetHeightCorrection)
        .field("actualCameraScript", &C::actualCameraScript);
    r.message<&C::PlayerDied>("PlayerDied")
        .message<&C::PlayerReachedEndZone>("PlayerReachedEndZone")
        .message<&C::UpdateLastPlayerPosObjective>("UpdateLastPlayerPosObjective")
        .message<&C::GameOver>("GameOver")
        .message<&C::StartGame>("StartGame")
        .message<&C::NewMultiplayerMatch>("NewMultiplayerMatch")
        .message<&C::SetLevelComplete>("SetLevelComplete")
        .message<&C::LevelDone>("LevelDone")
        .message<&C::NewFrag>("NewFrag")
        .message<&C::EnemyDead>("EnemyDead")
        .message<&C::InterWaveSetup>("InterWaveSetup")
        .message<&C::SetSurvivalStage>("SetSurvivalStage");
}

// --- start-up ---------------------------------------------------------------------------------

void PrGameSetup::Start() {
    // The characters picked on the selection screen, if any. The record pads the list to four slots, so "picked" means some slot holds a character.
    bool picked = false;
    if (playersSettings)
        for (const Ref<GameObject>& c : playersSettings->selectedCharacters) picked = picked || c.alive();
    if (playerSettings && picked) {
        // Replaces the whole prefab list; without a pick, the prefabs and player count set on this
        // component stay in force.
        playersPrefabs = playersSettings->selectedCharacters;
        actualPlayerCount = playersSettings->finalPlayerCount;
    }
    // Two teams of two, whoever joined.
    if (mode == GameMode::TeamDeathMatch) actualPlayerCount = 4;
    // Sized to four before StartGame, because SpawnPlayer writes its slot in these lists without
    // checking their length.
    playersControllers.assign(kMaxPlayers, {});
    playersInventorys.assign(kMaxPlayers, {});
    actualPlayerPrefabs.assign(kMaxPlayers, {});
    // One flag per spawn point rather than per player, since a level may have more points than
    // players. Update refreshes them every frame.
    spawnPointFull.assign(playersSpawnPos.size(), false);
    // Weapon names for the pickups; the pickups and spawners set themselves up from them.
    if (playersSettings) {
        // Rebuilt in the order of the weapon list, so a weapon's index here is its index there.
        weaponNames.clear();
        if (PrWeaponList* list = weaponList.get())
            for (const Ref<GameObject>& tmpl : list->weapons) {
                // A template without a weapon keeps its number with an empty name.
                PrWeapon* wpn = tmpl ? tmpl->GetComponent<PrWeapon>() : nullptr;
                weaponNames.push_back(wpn ? wpn->WeaponName : std::string());
            }
        SetUpPickups();
    }
    initializeEndzones();
    // Read before the level is played, as LoadNextLevel counts on from this index.
    if (levelSettings) actualLevel = levelSettings->actualLevel;
    StartGame();
}

// One arrival flag per slot. PlayerReachedEndZone writes them by slot index, so the list needs the
// same length as the character list.
void PrGameSetup::initializeEndzones() { playerReachedEndZone.assign(kMaxPlayers, false); }

// Gives the origin for an index outside the list or a spawn point that no longer exists.
// SpawnPlayer compares death positions with this result, so both have to come from the same
// method.
Vec3 PrGameSetup::SpawnPosition(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= playersSpawnPos.size()) return Vec3(0);
    GameObject* sp = playersSpawnPos[static_cast<size_t>(index)].get();
    return sp ? sp->transform().position() : Vec3(0);
}

void PrGameSetup::ResetLives() {
    playersDeathPos.assign(kMaxPlayers, Vec3(0));
    // Without a settings record the match is played without lives, and every slot's count is 0.
    useLives = playerSettings && playerSettings->useLives;
    livesPerPlayer.assign(kMaxPlayers, 0);
    const int lives = playerSettings ? playerSettings->livesPerPlayer : 0;
    for (int i = 0; i < kMaxPlayers; ++i) {
        // A level with fewer than four spawn points puts the missing ones at the origin.
        playersDeathPos[static_cast<size_t>(i)] = SpawnPosition(i);
        // Any negative setting means unlimited: -1 becomes kUnlimitedLives, while 3 gives each
        // slot three lives.
        livesPerPlayer[static_cast<size_t>(i)] = lives < 0 ? kUnlimitedLives : lives;
    }
}

// The order matters. Lives and death positions come first because SpawnPlayer reads them, and the
// players come before the camera because its position and targets are taken from their characters.
// NewMultiplayerMatch enters here too, so whatever a rematch must reset belongs in this method
// rather than in Start.
void PrGameSetup::StartGame() {
    ResetLives();
    playersFrags.assign(kMaxPlayers, 0);
    teamFrags.assign(2, 0);
    stage = GameStage::inGame;
    // Spawning is all or nothing: three players with only two spawn points, or two prefabs, leave
    // the level without any player.
    if (actualPlayerCount > 0 && playersPrefabs.size() >= static_cast<size_t>(actualPlayerCount) &&
        playersSpawnPos.size() >= static_cast<size_t>(actualPlayerCount))
        for (int i = 0; i < actualPlayerCount && i < kMaxPlayers; ++i) SpawnPlayer(i, false);
    if (UsesSharedCamera(mode)) {
        if (GameObject* t = playerWinsText.get()) t->SetActive(false);
        CreateCamera();
    }
    ShowSplitDivider();
    if (IsVersus(mode)) {
        ResetFragHUD();
        UpdateFragHUD();
        OrganizeFragHUD();
    } else if (mode == GameMode::Survival) {
        StartSurvivalMode();
    } else if (mode == GameMode::SinglePlayer) {
        // Looked up on this same object and stored, because PlayerReachedEndZone asks the stored
        // manager whether the objectives are done.
        if (PrObjectivesManager* om = ObjectivesManagerHere()) {
            objectivesManager = om;
            om->InitializeManager();
        }
    }
    ResumeFromRecord();
    World& w = world();
    // The training scene never sends the mask message; elsewhere it goes out only if the scene has
    // an object named Mascaras.
    if (w.scenes().activeSceneName() != "Training")
        if (GameObject* masks = w.Find("Mascaras")) masks->SendMessage(kInicializaJugar);
}

PrObjectivesManager* PrGameSetup::ObjectivesManagerHere() const { return GetComponent<PrObjectivesManager>(); }

// --- spawning ---------------------------------------------------------------------------------

bool PrGameSetup::InGame(int playerIndex) const {
    // Without a player settings record every slot plays.
    if (!playersSettings) return true;
    const auto& in = playersSettings->playersInGame;
    // A slot beyond the end of the record's list does not play.
    return playerIndex >= 0 && static_cast<size_t>(playerIndex) < in.size() && in[static_cast<size_t>(playerIndex)];
}

// Draws from the whole spawn list, not just the players' own points: five points give 0 to 4. The
// list must not be empty, which SpawnPlayer checks beforehand.
int PrGameSetup::RandomNum(int) { return world().random().Range(0, static_cast<int>(playersSpawnPos.size())); }

std::optional<Vec4> PrGameSetup::SplitViewport(int players, int index) { return SplitScreen::Viewport(players, index); }

void PrGameSetup::ShowSplitDivider() {
    // A count of 0 asks for no lines when split screen is off or the mode has one player, which
    // leads to the hiding branch below.
    const int players = useSplitScreen && mode != GameMode::SinglePlayer ? actualPlayerCount : 0;
    const std::span<const Vec4> lines = SplitScreen::Dividers(players);
    // The divider is found again by name among the controller's children, so rematches reuse one
    // object and only its lines are rebuilt for the new player count.
    Transform* found = transform().Find(kSplitDivider.str());
    if (lines.empty()) {
        if (found) found->gameObject().SetActive(false);
        return;
    }
    GameObject* divider = found ? &found->gameObject() : nullptr;
    if (!divider) {
        divider = world().CreateObject(kSplitDivider.str(), &gameObject());
        // Over the views' HUDs, under menus drawn above the game.
        divider->AddComponent<ui::Canvas>()->sortOrder = 1;
    }
    divider->SetActive(true);
    for (Transform* t : divider->transform().children()) world().Destroy(&t->gameObject());
    for (const Vec4& l : lines) {
        GameObject* line = world().CreateObject("Line", divider);
        auto* rt = line->AddComponent<ui::RectTransform>();
        rt->anchorMin = Vec2(l.x, l.y);
        rt->anchorMax = Vec2(l.x + l.z, l.y + l.w);
        // Each line is x, y, width and height as fractions of the screen, and a zero extent takes
        // its thickness from splitDividerWidth. With a width of 4, (0.5, 0, 0, 1) anchors at x 0.5
        // from bottom to top and gets a sizeDelta of (4, 0), a vertical line.
        rt->sizeDelta = Vec2(l.z == 0 ? splitDividerWidth : 0, l.w == 0 ? splitDividerWidth : 0);
        auto* img = line->AddComponent<ui::Image>();
        img->color = splitDividerColor;
        // Keeps the line from catching pointer input meant for the UI.
        img->raycastTarget = false;
    }
}

void PrGameSetup::ApplyViewport(GameObject& cameraRig, const Vec4& rect) {
    if (Camera* cam = cameraRig.GetComponentInChildren<Camera>(true)) cam->rect = rect;
}

// Takes a slot from 0 and returns quietly if the slot is out of range, not playing, or lacks a
// prefab or spawn point. It overwrites the slot's references without removing an earlier
// character, so callers run DestroyPlayer first while the old one can still be reached.
void PrGameSetup::SpawnPlayer(int playerNumber, bool randomPos) {
    if (playerNumber < 0 || playerNumber >= kMaxPlayers || !InGame(playerNumber)) return;
    const size_t n = static_cast<size_t>(playerNumber);
    if (n >= playersPrefabs.size() || !playersPrefabs[n]) return;
    if (playersSpawnPos.empty()) return;
    // A respawn in a versus match draws a free spawn point.
    int p = playerNumber;
    if (randomPos) {
        p = RandomNum(p);
        // At most twelve redraws, so a level whose points are all full cannot hang the game; the
        // last point drawn is then used although it is occupied.
        for (int draws = 0; draws < 12 && static_cast<size_t>(p) < spawnPointFull.size() &&
                            spawnPointFull[static_cast<size_t>(p)];
             ++draws)
            p = RandomNum(p);
    }
    if (static_cast<size_t>(p) >= playersSpawnPos.size() || !playersSpawnPos[static_cast<size_t>(p)]) return;
    Transform& spawn = playersSpawnPos[static_cast<size_t>(p)]->transform();
    // With lives, a player comes back where they fell.
    Vec3 pos = spawn.position();
    // ResetLives sets each death position to the slot's own spawn point, so a different value
    // means the player has fallen since the match began. That place also wins over a randomly
    // drawn point, but the rotation still comes from the spawn point.
    if (useLives && playersDeathPos[n] != SpawnPosition(playerNumber)) pos = playersDeathPos[n];
    // A child of the controller, so the character's upward messages reach it.
    GameObject* character = world().Instantiate(*playersPrefabs[n], pos, spawn.rotation(), &transform());
    actualPlayerPrefabs[n] = character;
    PrTopDownCharController* ctrl = character->GetComponentInChildren<PrTopDownCharController>(true);
    CharacterInventoryLink* inv = CharacterInventoryLink::InChildren(*character);
    playersControllers[n] = ctrl;
    playersInventorys[n] = CharacterInventoryLink::AsBehaviour(inv);
    // Slot 0 becomes player 1; PlayerDied and PlayerReachedEndZone subtract the 1 again.
    if (ctrl) ctrl->playerNmb = playerNumber + 1;
    if (inv) inv->SetSplitScreen(useSplitScreen, actualPlayerCount);
    // The autopilot, where it plays, fights the other players in versus matches.
    if (IsVersus(mode))
        if (PrBotPilot* bot = character->GetComponentInChildren<PrBotPilot>(true)) bot->huntPlayers = true;
    if (mode == GameMode::TeamDeathMatch) {
        // Slots 0 and 1 form team 1, slots 2 and 3 team 2.
        if (inv) inv->SetTeam(playerNumber < 2 ? 1 : 2);
        if (ctrl) ctrl->JoystickEnabled = true;
    } else if (mode == GameMode::DeathMatch) {
        // Each player's slot serves as the team, so no two players are on the same side.
        if (inv) inv->SetTeam(playerNumber);
        if (ctrl) ctrl->JoystickEnabled = true;
    }
    // Colours by mode: the colour schemes of the player settings record.
    if (inv) {
        PrPlayerSettings* ps = playerSettings.get();
        switch (mode) {
            case GameMode::SinglePlayer: inv->SetPlayerColors(0, playerNumber, ps); break;
            case GameMode::Coop:
            case GameMode::Survival: inv->SetPlayerColors(2, playerNumber, ps); break;
            case GameMode::DeathMatch: inv->SetPlayerColors(1, playerNumber, ps); break;
            // Colours follow the team here, so slots 0 and 1 both use index 0, and slots 2 and 3
            // use index 1. This relies on SetTeam having run above.
            case GameMode::TeamDeathMatch: inv->SetPlayerColors(3, inv->GetTeam() - 1, ps); break;
            case GameMode::TowerDefense: break;
        }
    }
    // Several players share one camera, or each gets a viewport of the split screen.
    if (mode == GameMode::SinglePlayer) return;
    GameObject* cam = ctrl && ctrl->CamScript ? &ctrl->CamScript->gameObject() : nullptr;
    // With one shared view, the character's own camera is switched off, and so is its full-screen
    // damage overlay, which would otherwise cover the picture for everybody.
    if (!useSplitScreen) {
        if (cam) cam->SetActive(false);
        if (inv)
            if (GameObject* overlay = inv->GetHUDDamageFullScreen()) overlay->SetActive(false);
        return;
    }
    if (cam) {
        cam->SetActive(true);
        // The viewport depends on the player count at the time of spawning, so a change of count
        // needs a new match to lay out the views again.
        if (auto rect = SplitViewport(actualPlayerCount, playerNumber)) ApplyViewport(*cam, *rect);
    }
}

// Removes only the character. The HUD is taken down separately, by DestroyHUD in
// NewMultiplayerMatch, and the slot's lists are left for SpawnPlayer to fill again.
void PrGameSetup::DestroyPlayer(int playerNumber) {
    if (playerNumber < 0 || static_cast<size_t>(playerNumber) >= actualPlayerPrefabs.size()) return;
    if (GameObject* go = actualPlayerPrefabs[static_cast<size_t>(playerNumber)].get()) world().Destroy(go);
}

void PrGameSetup::NewMultiplayerMatch(int playerCount) {
    // Goes through all four slots rather than the current count, so going from four players to two
    // leaves no character or HUD of the other two behind.
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (static_cast<size_t>(i) < actualPlayerPrefabs.size() && actualPlayerPrefabs[static_cast<size_t>(i)])
            DestroyPlayer(i);
        if (CharacterInventoryLink* inv = InventoryOf(i)) inv->DestroyHUD();
    }
    actualPlayerCount = mode == GameMode::TeamDeathMatch ? 4 : playerCount;
    // Start is not run again: prefabs and weapon names stay, while lives, frags and stage are
    // reset.
    StartGame();
}

void PrGameSetup::PlayerSpawned() { UpdateCameraPlayers(); }

void PrGameSetup::UpdateCameraPlayers() {
    // The target list is brought up to date even in split screen, where no shared camera receives
    // it.
    SetPlayersForCamera();
    if (useSplitScreen) return;
    if (PrTopDownMutiplayerCam* cam = actualCameraScript.get()) cam->MultiplayerCam(playersForCamera, actualPlayerCount);
}

CharacterInventoryLink* PrGameSetup::InventoryOf(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= playersInventorys.size()) return nullptr;
    // The list holds plain Behaviour references, so the link interface is recovered by a cast. The
    // result is null for an empty slot, a destroyed character or a behaviour without that
    // interface, and callers must test it.
    Behaviour* b = playersInventorys[static_cast<size_t>(i)].get();
    return b ? dynamic_cast<CharacterInventoryLink*>(b) : nullptr;
}

PrTopDownCharController* PrGameSetup::ControllerOf(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= playersControllers.size()) return nullptr;
    return playersControllers[static_cast<size_t>(i)].get();
}

// A slot without an inventory counts as not dead, so a false here does not prove that there is a
// living player; SetPlayersForCamera also checks that the character exists.
bool PrGameSetup::IsDead(int i) const {
    CharacterInventoryLink* inv = InventoryOf(i);
    return inv && inv->GetIsDead();
}

// --- each frame -------------------------------------------------------------------------------

void PrGameSetup::Update() {
    Input& in = Input::Of(world());
    // Desktop debug keys: a new match for one to four players, and split screen on or off.
    if (in.GetKeyDown(Key::F5)) NewMultiplayerMatch(1);
    if (in.GetKeyDown(Key::F6)) NewMultiplayerMatch(2);
    if (in.GetKeyDown(Key::F7)) NewMultiplayerMatch(3);
    if (in.GetKeyDown(Key::F8)) NewMultiplayerMatch(4);
    if (in.GetKeyDown(Key::F4)) {
        // The switch needs a new match to take effect, because viewports are assigned in
        // SpawnPlayer and the shared camera and dividers in StartGame.
        useSplitScreen = !useSplitScreen;
        NewMultiplayerMatch(actualPlayerCount);
    }
    // Player 1's start button ends the level, starts again or respawns, as the stage asks.
    if ((mode == GameMode::SinglePlayer || mode == GameMode::Coop) && in.GetButtonDown(kPlayerStart[0]) &&
        actualPlayerCount >= 1) {
        // The stage is tested before the player's death, so a player who died after the level was
        // completed still goes on to the next one.
        if (stage == GameStage::levelComplete) {
            LevelDone();
        } else if (stage == GameStage::EndedMatch) {
            NewMultiplayerMatch(1);
        } else if (IsDead(0)) {
            DestroyPlayer(0);
            // A remaining life reloads the scene instead of spawning the player into the running
            // one, so enemies and pickups start over too.
            if (useLives && livesPerPlayer[0] >= 1)
                RestartLvlFromLastObjective(actualPlayerCount);
            else
                Log::Info("Player can\xc2\xb4t respawn, you must restart the game using F5");
        }
    }
    // In a versus match each dead player's start button respawns them.
    if (IsVersus(mode)) {
        for (int k = 1; k <= kMaxPlayers; ++k) {
            if (!in.GetButtonDown(kPlayerStart[k - 1]) || !InGame(k - 1)) continue;
            // Once the match has ended, any playing slot's start button begins the rematch for
            // everyone, whether that player is alive or dead.
            if (stage == GameStage::EndedMatch) {
                NewMultiplayerMatch(actualPlayerCount);
            } else if (IsDead(k - 1)) {
                DestroyPlayer(k - 1);
                // The old character is destroyed first, since spawning replaces the slot's
                // reference to it. PlayerSpawned then makes the shared camera follow the new one.
                SpawnPlayer(k - 1, true);
                PlayerSpawned();
            }
        }
    }
    WatchJoins();
    // Runs after the respawns above, so a respawn chooses by the occupancy recorded in an earlier
    // frame. A point without a PrSpawnPoint counts as free.
    for (size_t i = 0; i < playersSpawnPos.size() && i < spawnPointFull.size(); ++i) {
        GameObject* sp = playersSpawnPos[i].get();
        PrSpawnPoint* point = sp ? sp->GetComponent<PrSpawnPoint>() : nullptr;
        spawnPointFull[i] = point && point->isFull;
    }
    if (mode == GameMode::Survival) UpdateSurvivalGame();
}

// --- deaths, end zones, game over -------------------------------------------------------------

void PrGameSetup::PlayerDied(int playerNumber) {
    if (UsesSharedCamera(mode)) UpdateCameraPlayers();
    // Turns the player's number into a slot: player 1 is stored at index 0.
    UpdateLastPlayerPos(playerNumber - 1);
    // Looks at the configured lives, not those remaining. With 3 configured a death shows the game
    // over screen, while 0 or the negative unlimited setting skips it.
    if ((mode == GameMode::SinglePlayer || mode == GameMode::Coop) && useLives && playerSettings &&
        playerSettings->livesPerPlayer >= 1)
        GameOver();
    SurvivalPlayerDied();
}

void PrGameSetup::UpdateLastPlayerPos(int thePlayer) {
    // A number outside 1..4 names no player.
    if (thePlayer < 0 || static_cast<size_t>(thePlayer) >= playersDeathPos.size()) return;
    // SpawnPlayer reads this position when lives are in use. If the controller is already gone,
    // the earlier position stays.
    if (PrTopDownCharController* c = ControllerOf(thePlayer))
        playersDeathPos[static_cast<size_t>(thePlayer)] = c->transform().position();
    // The record keeps where the last objective ended, not where the player fell: a restart
    // resumes there rather than amid what killed them.
}


// The screen is instantiated once and shown again afterwards, so several deaths do not stack
// copies of it.
void PrGameSetup::GameOver() {
    if (GameObject* ui = GameOverUI.get()) {
        if (GameObject* made = actualGameOverUI.get())
            made->SetActive(true);
        else
            actualGameOverUI = world().Instantiate(*ui, Vec3(0), math::Identity);
    }
    Log::Info("You Lose");
    CallEnemiesToStop();
    RecordGameOver();
    // Every slot is stopped, including players who are still alive.
    for (int i = 0; i < kMaxPlayers; ++i)
        if (PrTopDownCharController* c = ControllerOf(i)) c->StopMoving("GameOver");
}

void PrGameSetup::CallEnemiesToStop() {
    World& w = world();
    std::vector<PrEnemyAI*> enemies;
    w.FindObjectsOfType(enemies);
    for (PrEnemyAI* e : enemies) e->StopAllActivities();
    std::vector<PrEnemySpawner*> spawners;
    w.FindObjectsOfType(spawners);
    // Stopping the present enemies is not enough, as the spawners' timers would go on making new
    // ones.
    for (PrEnemySpawner* s : spawners) s->SpawnerEnabled = false;
}

void PrGameSetup::PlayerReachedEndZone(int playerNumber) {
    // The end zone reports on every physics step, so without this test the completion screen would
    // be instantiated again and again.
    if (stage == GameStage::levelComplete) return;
    // Arrivals are ignored while an active manager still has open objectives; a disabled manager,
    // or none, does not hold the player back.
    if (PrObjectivesManager* om = objectivesManager.get())
        if (!om->allObjectivesClear && om->isActiveAndEnabled()) return;
    const int i = playerNumber - 1;
    if (i >= 0 && static_cast<size_t>(i) < actualPlayerPrefabs.size() && actualPlayerPrefabs[static_cast<size_t>(i)]) {
        Log::Info("player is here " + std::to_string(playerNumber));
        // A flag per slot makes repeated reports count once, and it stays set when the player
        // walks out. In a two-player match player 1 brings the count to 1 of 2, and the level ends
        // when player 2 arrives, even if player 1 has left the zone.
        playerReachedEndZone[static_cast<size_t>(i)] = true;
    }
    int count = 0;
    for (bool b : playerReachedEndZone) count += b ? 1 : 0;
    if (count >= actualPlayerCount) SetLevelComplete();
}

void PrGameSetup::SetLevelComplete() {
    if (GameObject* ui = LevelCompleteUI.get()) actualLevelCompleteUI = world().Instantiate(*ui, Vec3(0), math::Identity);
    CallEnemiesToStop();
    // This stage lets player 1's start button call LevelDone and makes PlayerReachedEndZone ignore
    // further arrivals.
    stage = GameStage::levelComplete;
}

void PrGameSetup::LevelDone() {
    Log::Info("Level Complete - Loading Next Level");
    // Has to come before the load, while this scene's characters still exist. Other modes carry
    // nothing over.
    if (mode == GameMode::SinglePlayer) SaveCarryOver();
    LoadNextLevel();
}

// Picks the mode's level list, finds the running scene in it and loads the entry after it. Returns
// false without level settings, without a list (TeamDeathMatch), outside the list or after its
// last level.
bool PrGameSetup::LoadNextLevel() {
    PrLevelSettings* ls = levelSettings.get();
    if (!ls) return false;
    const std::vector<std::string>* list = nullptr;
    switch (mode) {
        case GameMode::SinglePlayer: list = &ls->availableSinglePlayerLevels; break;
        case GameMode::Coop: list = &ls->availableCoopLevels; break;
        case GameMode::DeathMatch: list = &ls->availableMultiplayerLevels; break;
        case GameMode::TowerDefense: list = &ls->availableTowerDefenseLevels; break;
        case GameMode::Survival: list = &ls->availableSurvivalLevels; break;
        case GameMode::TeamDeathMatch: break;
    }
    // The index counts along the list only while this level is the one it names: the training,
    // opened from the menu with the index a mission left behind, would go on to a mission
    // further down. A level outside the list has no next one.
    int here = actualLevel;
    bool inList = true;
    if (list) {
        const std::string& active = world().scenes().activeSceneName();
        // With a list of A, B, C, the scene B running and a stored index of 0, the names differ,
        // so the search sets the index to 1 and C comes next.
        if (here < 0 || static_cast<size_t>(here) >= list->size() || (*list)[static_cast<size_t>(here)] != active) {
            auto it = std::find(list->begin(), list->end(), active);
            inList = it != list->end();
            if (inList) here = static_cast<int>(it - list->begin());
        }
    }
    // Stored before the load is requested, so that the next scene's Start reads the index of its
    // own level.
    ls->actualLevel = here + 1;
    if (list && inList && ls->actualLevel >= 0 && static_cast<size_t>(ls->actualLevel) < list->size())
        return world().scenes().LoadScene((*list)[static_cast<size_t>(ls->actualLevel)]);
    return false;
}

void PrGameSetup::RestartLvlFromLastObjective(int) {
    SceneManager& sm = world().scenes();
    // A scene outside the build list has a negative index and can be reloaded only by name. The
    // fresh scene runs Start again, and the resume step at the end of StartGame follows from
    // there.
    if (sm.activeSceneIndex() >= 0)
        sm.LoadScene(sm.activeSceneIndex());
    else
        sm.LoadScene(sm.activeSceneName());
}

// --- the shared camera ------------------------------------------------------------------------

void PrGameSetup::CreateCamera() {
    // A shared camera kept from a shared-screen match would cover the split views.
    if (PrTopDownMutiplayerCam* kept = actualCameraScript.get()) kept->gameObject().SetActive(!useSplitScreen);
    if (useSplitScreen) return;
    // The camera is instantiated once and kept for rematches, whereas the targets and settings
    // below are applied at every start.
    if (!actualCameraScript)
        if (GameObject* tmpl = multiplayerCam.get()) {
            GameObject* cam =
                world().Instantiate(*tmpl, GetCameraCenter(), math::Euler(0, 45, 0), &transform());
            cam->SetName(names::MutiplayerCamera);
            actualCameraScript = cam->GetComponent<PrTopDownMutiplayerCam>();
            if (!actualCameraScript) Log::Warn("The shared camera template has no PrTopDownMutiplayerCam");
        }
    SetPlayersForCamera();
    PrTopDownMutiplayerCam* cam = actualCameraScript.get();
    if (!cam) return;
    cam->MultiplayerCam(playersForCamera, actualPlayerCount);
    // Called at every start because a kept camera goes through a new match with a new set of
    // players.
    cam->ResetWalls();
    cam->targetHeightVariation = targetHeightVariation;
    cam->targetHeightDistanceFactor = targetHeightDistanceFactor;
    cam->targetHeightCorrection = targetHeightCorrection;
    cam->useCameraColisions = useSingleScreenCameraLimits;
}

void PrGameSetup::SetPlayersForCamera() {
    std::vector<Ref<GameObject>> living;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (InGame(i) && static_cast<size_t>(i) < actualPlayerPrefabs.size() &&
            actualPlayerPrefabs[static_cast<size_t>(i)] && !IsDead(i))
            living.push_back(actualPlayerPrefabs[static_cast<size_t>(i)]);
    // When nobody is alive the previous list is kept, so the camera is never handed an empty one
    // merely because the last player died.
    if (!living.empty()) playersForCamera = std::move(living);
}

// Gives the mean position of the characters, which is where the shared camera is created. Two
// players at x 2 and x 6 give x 4.
Vec3 PrGameSetup::GetCameraCenter() const {
    Vec3 sum(0);
    for (int i = 0; i < kMaxPlayers; ++i)
        if (InGame(i) && static_cast<size_t>(i) < actualPlayerPrefabs.size())
            if (GameObject* go = actualPlayerPrefabs[static_cast<size_t>(i)].get()) sum += go->transform().position();
    // No players: the centre is the origin rather than a division by zero.
    return actualPlayerCount > 0 ? sum / static_cast<float>(actualPlayerCount) : Vec3(0);
}

}  // namespace rescate
