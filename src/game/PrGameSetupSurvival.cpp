// The survival side of the game controller: the spawners play in waves from the survival
// records, with a running timer and the wave number on the HUD.
#include "game/PrEnemySpawner.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "records/PrUtils.h"

namespace rescate {
namespace {
void Write(const Ref<GameObject>& go, std::string text) {
    if (go)
        if (auto* t = go->GetComponent<ui::Text>()) t->SetText(std::move(text));
}
}  // namespace

// Gives null when the setup is unset, the index lies outside the list or the entry itself is
// unset, so each caller tests the result before using it.
PrSurvivalWave* PrGameSetup::CurrentWave() const {
    const PrSurvivalWavesSetup* s = survivalSetup.get();
    if (!s || actualWave < 0 || static_cast<size_t>(actualWave) >= s->waves.size()) return nullptr;
    return s->waves[static_cast<size_t>(actualWave)].get();
}

// Leaves the spawners disabled, so that in this mode the waves ask them for enemies through
// SurvivalSpawnEnemy. Without a setup or spawners the stage is left untouched.
void PrGameSetup::StartSurvivalMode() {
    if (!survivalSetup || enemySpawners.empty()) return;
    survivalStage = SurvivalStage::Start;
    for (const Ref<PrEnemySpawner>& s : enemySpawners) {
        PrEnemySpawner* sp = s.get();
        if (!sp) continue;
        // Below the controller, so the deaths of the spawners' enemies reach it.
        sp->transform().SetParent(&transform(), true);
        sp->SearchPlayerAfterSpawn = true;
        sp->SpawnerEnabled = false;
        sp->SpawnStartDelay = 0;
    }
}

void PrGameSetup::UpdateSurvivalGame() {
    if (stage != GameStage::inGame || survivalStage == SurvivalStage::EndedMatch) return;
    const PrSurvivalWavesSetup* setup = survivalSetup.get();
    if (!setup) return;
    const float dt = world().time().deltaTime;
    survivalTimer += dt;
    Write(HUDSurvivalTimer, PrUtils::floatToTimerString(survivalTimer));
    if (survivalStage == SurvivalStage::Start) {
        // Blanks the time written just above: the clock counts through the initial wait unseen, so
        // with an initialTimer of 10 it first shows at about ten seconds.
        Write(HUDSurvivalTimer, "");
        Write(HUDSurvivalActualWave, "");
        if (survivalTimer >= setup->initialTimer) SetSurvivalWave();
    }
    // Not an else: a wave begun just above takes its first step in this same frame, while one
    // begun from the waiting stage below starts stepping in the next.
    if (survivalStage == SurvivalStage::InWave) {
        Write(HUDSurvivalActualWave, "Wave " + std::to_string(actualWaveHUD));
        actualWaveTimer += dt;
        waveSpawnTimer += dt;
        const PrSurvivalWave* wave = CurrentWave();
        // A wave of nobody would wait forever for deaths that never come.
        if (wave && wave->enemiesCount <= 0) InterWaveSetup();
        else if (wave && waveEnemiesSpawned < wave->enemiesCount && waveSpawnTimer >= timeBetweenSpawn) SurvivalSpawnEnemy();
    } else if (survivalStage == SurvivalStage::WaitingWave) {
        Write(HUDSurvivalActualWave, "");
        interWavesTimer += dt;
        if (interWavesTimer >= setup->timeBetweenWaves) SetSurvivalWave();
    }
}

// Moves to the next wave, or back by repeatLastWaves once the list is used up. With 5 waves and a
// repeat of 2 the index runs 3, 4, then 5 becomes 3 again, while actualWaveHUD keeps climbing.
void PrGameSetup::SetSurvivalWave() {
    const PrSurvivalWavesSetup* setup = survivalSetup.get();
    if (!setup) return;
    survivalStage = SurvivalStage::InWave;
    ++actualWave;
    ++actualWaveHUD;
    const int waves = static_cast<int>(setup->waves.size());
    if (actualWave >= waves) actualWave -= setup->repeatLastWaves;
    // A repeat count outside 1..waves would point before the first wave or past the last.
    if (actualWave < 0 || actualWave >= waves) actualWave = waves - 1;
    actualWaveTimer = 0;
    waveEnemiesSpawned = 0;
    waveEnemiesDeath = 0;
    Log::Info("Wave " + std::to_string(actualWaveHUD));
    // One spacing is drawn for the whole wave, so its enemies come at an even pace. An empty list
    // leaves the index at -1, and the old spacing stays.
    if (const PrSurvivalWave* wave = CurrentWave())
        timeBetweenSpawn = world().random().Range(wave->timeBetweenSpawn.x, wave->timeBetweenSpawn.y);
}

void PrGameSetup::SurvivalSpawnEnemy() {
    // Reset before the checks, so a draw that hits an unset spawner or template is tried again
    // only after another full timeBetweenSpawn.
    waveSpawnTimer = 0;
    const PrSurvivalWave* wave = CurrentWave();
    if (!wave || wave->Enemies.empty() || enemySpawners.empty()) return;
    Random& rnd = world().random();
    PrEnemySpawner* sp = enemySpawners[static_cast<size_t>(rnd.Range(0, static_cast<int>(enemySpawners.size())))].get();
    const GameObject* tmpl = wave->Enemies[static_cast<size_t>(rnd.Range(0, static_cast<int>(wave->Enemies.size())))].get();
    if (!sp || !tmpl) return;
    sp->SurvivalSpawnEnemy(*tmpl);
    ++waveEnemiesSpawned;
    ++totalEnemiesSpawned;
}

// The equality lets the count start the pause once: in a wave of 10 the tenth death does, and a
// later one makes 11 and changes nothing.
void PrGameSetup::EnemyDead() {
    if (mode != GameMode::Survival) return;
    ++waveEnemiesDeath;
    if (const PrSurvivalWave* wave = CurrentWave(); wave && waveEnemiesDeath == wave->enemiesCount) InterWaveSetup();
}

void PrGameSetup::SurvivalPlayerDied() {
    if (mode != GameMode::Survival || survivalStage == SurvivalStage::EndedMatch) return;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (static_cast<size_t>(i) < actualPlayerPrefabs.size() && actualPlayerPrefabs[static_cast<size_t>(i)] && !IsDead(i))
            return;
    // Nobody left standing: the yard holds the wave it fell in.
    survivalStage = SurvivalStage::EndedMatch;
    Log::Info("Survival over at wave " + std::to_string(actualWaveHUD));
    CallEnemiesToStop();
}

void PrGameSetup::InterWaveSetup() {
    survivalStage = SurvivalStage::WaitingWave;
    interWavesTimer = 0;
}

// Changes the stage alone, leaving timers and counters as they are; a number outside the enum is
// ignored.
void PrGameSetup::SetSurvivalStage(int sStage) {
    if (sStage >= 0 && sStage <= static_cast<int>(SurvivalStage::EndedMatch)) survivalStage = static_cast<SurvivalStage>(sStage);
}

}  // namespace rescate
