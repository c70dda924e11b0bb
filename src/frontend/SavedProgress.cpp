/*
 * Keeps the player's progress as integers in the world's store. Reads and writes go through
 * store_, which may be null: reads then give 0 or false and writes give false. PayMissionReward
 * runs its Get and Set calls inside one atomic batch, and MissionToPlay turns the saved keys into
 * a mission index.
 */
#include "frontend/SavedProgress.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace rescate {

SavedProgress::SavedProgress(World& world) : store_(world.store()) {}

int SavedProgress::Get(const char* key) const { return store_ ? store_->GetInt(key) : 0; }

bool SavedProgress::Has(const char* key) const { return store_ && store_->HasKey(key); }

bool SavedProgress::Set(const char* key, int value) { return store_ && store_->SetInt(key, value); }

void SavedProgress::SetIfAbsent(const char* key, int value) {
    if (!Has(key)) Set(key, value);
}

bool SavedProgress::Together(const std::function<bool()>& writes) { return store_ && store_->Atomically(writes); }

bool SavedProgress::PayMissionReward(std::string_view scene) {
    if (!store_) return false;
    std::string saved;
    // A kill between the experience and the money would pay half a reward.
    bool ok = store_->Atomically([&] {
        auto put = [&](const char* key, int value) {
            saved += std::string(saved.empty() ? "" : " ") + key + "=" + std::to_string(value);
            return Set(key, value);
        };
        bool done = put(keys::kExperience, Get(keys::kExperience) + kExperiencePerReward) &&
                    put(keys::kMoney, Get(keys::kMoney) + kMoneyPerReward);
        if (done && scene == "Training" && Get(keys::kTraining) <= 0) done = put(keys::kTraining, 1);
        // Unlocking only moves forward: finishing Mision2 with 2 saved writes 3, while a saved 4
        // stays as it is.
        for (int n = 0; done && n < kMissions; ++n)
            if (scene == "Mision" + std::to_string(n) && Get(keys::kMission) <= n) done = put(keys::kMission, n + 1);
        return done;
    });
    if (ok)
        Log::Info("Saved progress: " + saved);
    else
        Log::Error("The reward of " + std::string(scene) + " was not saved");
    return ok;
}

int SavedProgress::MissionToPlay() const {
    int m = Has(keys::kChosenMission) ? Get(keys::kChosenMission) : Get(keys::kMission);
    // Finishing the last mission saves 6, one past the last index, so the clamp gives 5.
    return std::clamp(m, 0, kMissions - 1);
}

}  // namespace rescate
