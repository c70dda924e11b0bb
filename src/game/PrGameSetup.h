#pragma once
// The game controller of a level: spawns the player characters at their spawn points with
// their numbers, teams, colours and screen layout, keeps the lives, watches the start buttons
// and debug keys, and handles deaths, game over and the end of the level.
#include <optional>
#include <string>
#include <vector>

#include "records/GameModes.h"
#include "records/PrLevelSettings.h"
#include "records/PrPlayerSettings.h"
#include "records/PrSurvivalWavesSetup.h"
#include "records/PrWeaponList.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class CharacterInventoryLink;
class PrObjectivesManager;
class PrEnemySpawner;
class PrTopDownMutiplayerCam;
class PrTopDownCharController;

class PrGameSetup : public Behaviour {
    RESCATE_CLASS(PrGameSetup, Behaviour)
public:
    using GameMode = rescate::GameMode;
    enum class GameStage { inGame = 0, EndedMatch = 1, levelComplete = 2 };
    enum class SurvivalStage { Start = 0, InWave = 1, WaitingWave = 2, EndedMatch = 3 };
    static constexpr int kMaxPlayers = 4;
    static constexpr int kUnlimitedLives = 99999;

    GameMode mode = GameMode::Coop;
    int actualPlayerCount = 4;
    std::vector<Ref<GameObject>> playersPrefabs;
    std::vector<Ref<GameObject>> actualPlayerPrefabs;
    std::vector<Ref<PrTopDownCharController>> playersControllers;
    std::vector<Ref<Behaviour>> playersInventorys;  // behaviours implementing CharacterInventoryLink
    std::vector<Ref<GameObject>> playersForCamera;
    std::vector<Ref<GameObject>> playersSpawnPos;
    std::vector<bool> spawnPointFull;
    Ref<PrPlayerSettings> playersSettings;
    Ref<PrLevelSettings> levelSettings;
    Ref<PrWeaponList> weaponList;
    Ref<PrObjectivesManager> objectivesManager;
    std::vector<std::string> weaponNames;
    GameStage stage = GameStage::inGame;
    int actualLevel = 0;
    std::vector<Ref<GameObject>> pickups;
    std::vector<Vec3> playersDeathPos;
    bool useLives = false;
    std::vector<int> livesPerPlayer;
    std::vector<bool> playerReachedEndZone;
    Ref<GameObject> LevelCompleteUI;
    Ref<GameObject> GameOverUI;
    Ref<GameObject> actualGameOverUI;
    Ref<GameObject> actualLevelCompleteUI;  // the level-complete screen once made
    int fragsToWin = 10;
    std::vector<Ref<GameObject>> fragCounter;
    std::vector<int> playersFrags;
    Ref<GameObject> playerWinsText;
    Ref<PrPlayerSettings> playerSettings;
    std::vector<Ref<GameObject>> teamfragCounter;
    std::vector<int> teamFrags;
    SurvivalStage survivalStage = SurvivalStage::Start;
    Ref<PrSurvivalWavesSetup> survivalSetup;
    std::vector<Ref<PrEnemySpawner>> enemySpawners;
    int actualWave = -1;
    int actualWaveHUD = 0;
    int waveEnemiesSpawned = 0;
    int waveEnemiesDeath = 0;
    int totalEnemiesSpawned = 0;
    bool displayTimer = true;
    Ref<GameObject> HUDSurvivalTimer;
    Ref<GameObject> HUDSurvivalActualWave;
    float survivalTimer = 0;
    float interWavesTimer = 0;
    float actualWaveTimer = 0;
    float waveSpawnTimer = 0;
    float timeBetweenSpawn = 0;
    bool useSplitScreen = false;
    bool useSingleScreenCameraLimits = false;
    Ref<GameObject> multiplayerCam;
    Vec2 targetHeightVariation{8, 50};
    float targetHeightDistanceFactor = 1;
    float targetHeightCorrection = -3;
    Ref<PrTopDownMutiplayerCam> actualCameraScript;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartGame();
    void ResetLives();
    void SpawnPlayer(int playerNumber, bool randomPos);
    void DestroyPlayer(int playerNumber);
    void NewMultiplayerMatch(int playerCount);
    void PlayerSpawned();
    int RandomNum(int lastRandNum);
    void initializeEndzones();

    // Deaths, end zones, game over and the level sequence.
    void PlayerDied(int playerNumber);
    void PlayerReachedEndZone(int playerNumber);
    void UpdateLastPlayerPos(int thePlayer);
    void UpdateLastPlayerPosObjective(int thePlayer);
    void GameOver();
    void SetLevelComplete();
    void CallEnemiesToStop();
    void LevelDone();
    // True when the next scene of the mode's list was asked for.
    bool LoadNextLevel();
    void RestartLvlFromLastObjective(int playerCount);
    // The level screens' buttons (PrGameSetupLevel.cpp): a restart that begins afresh once no
    // life is left, and the way back to the main menu.
    void RestartFromScreen();
    // LevelDone for the screen's button: with no next level in the list it goes to the main
    // menu rather than leaving the player on a button that does nothing.
    void NextLevelFromScreen();
    void BackToMainMenu();

    // Versus frags and the winner.
    void NewFrag(int team);
    void ResetFragHUD();
    void UpdateFragHUD();
    void OrganizeFragHUD();
    void SetPlayerWin(int playerToWin);
    void SetTeamWin(int teamToWin);
    // On a split screen, each frag count goes to its player's view and the team scores to the
    // middle; otherwise they stand where the scene put them.
    void PlaceFragHUD();

    // Survival waves.
    void StartSurvivalMode();
    void UpdateSurvivalGame();
    void SetSurvivalWave();
    void SurvivalSpawnEnemy();
    void EnemyDead();
    void InterWaveSetup();
    void SetSurvivalStage(int sStage);
    // Every player down: the survival match ends at the wave it reached.
    void SurvivalPlayerDied();

    // The shared camera.
    void CreateCamera();
    void SetPlayersForCamera();
    Vec3 GetCameraCenter() const;
    // Hands the living players to the shared camera, when the screen is shared.
    void UpdateCameraPlayers();

    // The split-screen viewport (x, y, width, height in screen fractions, y from the bottom)
    // of player index `index` among `players`; none where the layout leaves the camera alone.
    static std::optional<Vec4> SplitViewport(int players, int index);
    // The thin lines between the split views ("SplitDivider", a canvas under the controller),
    // shown while the screen is split and hidden otherwise.
    void ShowSplitDivider();
    float splitDividerWidth = 3;  // canvas units at 1280x720
    Color splitDividerColor{0.06f, 0.06f, 0.08f, 1};

    // Joining a running match (PrGameSetupJoin.cpp). A player holds a seat in the match when
    // they play (`playersInGame`) and their index is below `actualPlayerCount`.
    bool InMatch(int playerIndex) const;
    // A player not yet in the match joins it: they take a seat, spawn at a free spawn point,
    // and the split screen or the shared camera takes them in. False when they cannot.
    bool JoinPlayer(int playerIndex);

    CharacterInventoryLink* InventoryOf(int playerIndex) const;
    PrTopDownCharController* ControllerOf(int playerIndex) const;

    // Pickups, item spawners and the carried-over record (PrGameSetupInteractions.cpp).
    void SetUpPickups();
    void ResumeFromRecord();
    void RecordGameOver();
    void SaveCarryOver();

private:
    struct FragHome {
        bool kept = false;
        Vec2 anchorMin{0}, anchorMax{0}, pivot{0}, position{0};
    };
    std::vector<FragHome> fragHomes_;  // the scene's placement of each counter
    // Start buttons of players not yet in the match, in the modes that take late joiners.
    void WatchJoins();
    // Tells the input who holds a seat, so an unplugged pad keeps its player's number.
    void ShareSeatsWithInput(bool matchRunning);
    // The split-screen viewports and HUD layout of every character for the current count.
    void LayOutSplitScreen();
    // The wave the survival mode plays now, or null without waves.
    PrSurvivalWave* CurrentWave() const;
    // Sets the viewport of the camera on or below `cameraRig`.
    void ApplyViewport(GameObject& cameraRig, const Vec4& rect);
    bool InGame(int playerIndex) const;
    bool IsDead(int playerIndex) const;
    Vec3 SpawnPosition(int index) const;
    PrObjectivesManager* ObjectivesManagerHere() const;
};

}  // namespace rescate
