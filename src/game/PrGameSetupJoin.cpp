// Late joiners: a player not yet in the match presses their start button and drops in, and
// the input learns who holds a seat so that an unplugged pad keeps its player's number.
#include <algorithm>
#include <string>
#include <vector>

#include "cameras/PrTopDownCamera.h"
#include "character/CharacterInventoryLink.h"
#include "character/PrTopDownCharController.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace rescate {
namespace {
const Name kPlayerStart[PrGameSetup::kMaxPlayers] = {Name("Player1Start"), Name("Player2Start"),
                                                     Name("Player3Start"), Name("Player4Start")};

// A mission is played alone; every mode of the local multiplayer takes a player who drops in.
bool TakesJoiners(GameMode m) { return m != GameMode::SinglePlayer; }
}  // namespace

bool PrGameSetup::InMatch(int playerIndex) const { return playerIndex < actualPlayerCount && InGame(playerIndex); }

void PrGameSetup::WatchJoins() {
    Input& in = Input::Of(world());
    const bool running = stage == GameStage::inGame &&
                         !(mode == GameMode::Survival && survivalStage == SurvivalStage::EndedMatch);
    if (TakesJoiners(mode) && running)
        for (int i = 0; i < kMaxPlayers; ++i)
            if (in.GetButtonDown(kPlayerStart[i]) && !InMatch(i)) JoinPlayer(i);
    ShareSeatsWithInput(true);
}

bool PrGameSetup::JoinPlayer(int playerIndex) {
    if (playerIndex < 0 || playerIndex >= kMaxPlayers || InMatch(playerIndex) || playersSpawnPos.empty() ||
        actualPlayerPrefabs.size() < static_cast<size_t>(kMaxPlayers))
        return false;  // before start-up there is no match to join
    const size_t n = static_cast<size_t>(playerIndex);
    // Nobody picked a character for a late joiner: they play the first one that was picked.
    if (playersPrefabs.size() <= n) playersPrefabs.resize(n + 1);
    if (!playersPrefabs[n]) {
        auto picked = std::find_if(playersPrefabs.begin(), playersPrefabs.end(), [](const Ref<GameObject>& t) { return t.alive(); });
        if (picked == playersPrefabs.end()) return false;
        playersPrefabs[n] = *picked;
    }
    PrPlayerSettings* ps = playersSettings.get();
    const std::vector<bool> wasInGame = ps ? ps->playersInGame : std::vector<bool>{};
    const int wasFinal = ps ? ps->finalPlayerCount : 0;
    // The seat is written to the record, so the frag HUD, the camera and later levels see them.
    if (ps) {
        if (ps->playersInGame.size() < static_cast<size_t>(kMaxPlayers)) ps->playersInGame.resize(kMaxPlayers, false);
        ps->playersInGame[n] = true;
    }
    const int before = actualPlayerCount;
    actualPlayerCount = std::max(actualPlayerCount, playerIndex + 1);
    if (ps) ps->finalPlayerCount = std::max(ps->finalPlayerCount, actualPlayerCount);
    if (playersDeathPos.size() > n) playersDeathPos[n] = SpawnPosition(playerIndex);
    if (playersFrags.size() > n) playersFrags[n] = 0;
    // Their own spawn point when nobody stands on it, else a free one drawn as a respawn is.
    const bool ownFree = n < spawnPointFull.size() && !spawnPointFull[n];
    SpawnPlayer(playerIndex, !ownFree);
    if (!actualPlayerPrefabs[n]) {
        // No half-taken seat: the record and the count stay as they were.
        actualPlayerCount = before;
        if (ps) {
            ps->playersInGame = wasInGame;
            ps->finalPlayerCount = wasFinal;
        }
        Log::Warn("Player " + std::to_string(playerIndex + 1) + " cannot join: no character was made");
        return false;
    }
    if (actualPlayerCount != before) LayOutSplitScreen();
    if (mode == GameMode::DeathMatch || mode == GameMode::TeamDeathMatch) {
        UpdateFragHUD();
        OrganizeFragHUD();
    }
    PlayerSpawned();
    ShareSeatsWithInput(true);
    Log::Info("Player " + std::to_string(playerIndex + 1) + " joins");
    return true;
}

void PrGameSetup::LayOutSplitScreen() {
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (CharacterInventoryLink* inv = InventoryOf(i)) inv->SetSplitScreen(useSplitScreen, actualPlayerCount);
        if (!useSplitScreen || mode == GameMode::SinglePlayer) continue;
        PrTopDownCharController* ctrl = ControllerOf(i);
        if (!ctrl || !ctrl->CamScript) continue;
        if (auto rect = SplitViewport(actualPlayerCount, i)) ApplyViewport(ctrl->CamScript->gameObject(), *rect);
    }
}

void PrGameSetup::ShareSeatsWithInput(bool matchRunning) {
    // A world being torn down may have no input left to tell.
    Input* in = world().system<Input>();
    if (!in) return;
    for (int i = 0; i < kMaxPlayers; ++i) in->SetPlayerInMatch(i + 1, matchRunning && InMatch(i));
}

void PrGameSetup::OnDestroy() {
    // Leaving the level ends everyone's match: their pad numbers are free again.
    ShareSeatsWithInput(false);
}

}  // namespace rescate
