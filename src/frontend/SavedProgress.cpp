#include "frontend/SavedProgress.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace rescate {

SavedProgress::SavedProgress(World& world) : store_(world.store()) {}

int SavedProgress::Get(const char* key) const { return store_ ? store_->GetInt(key) : 0; }

bool SavedProgress::Has(const char* key) const { return store_ && store_->HasKey(key); }

void SavedProgress::Set(const char* key, int value) {
    if (store_) store_->SetInt(key, value);
}

void SavedProgress::SetIfAbsent(const char* key, int value) {
    if (!Has(key)) Set(key, value);
}

void SavedProgress::PayMissionReward(std::string_view scene) {
    Set(keys::kExperience, Get(keys::kExperience) + kExperiencePerReward);
    Set(keys::kMoney, Get(keys::kMoney) + kMoneyPerReward);
    if (scene == "Training" && Get(keys::kTraining) <= 0) Set(keys::kTraining, 1);
    for (int n = 0; n < kMissions; ++n)
        if (scene == "Mision" + std::to_string(n) && Get(keys::kMission) <= n) Set(keys::kMission, n + 1);
}

int SavedProgress::MissionToPlay() const {
    int m = Has(keys::kChosenMission) ? Get(keys::kChosenMission) : Get(keys::kMission);
    return std::clamp(m, 0, kMissions - 1);
}

}  // namespace rescate
