#pragma once
#include <functional>
// What the game keeps from one launch to the next: a few integers in the store, under keys
// that older installs already hold. A missing store or key reads 0.
#include <string>
#include <string_view>

namespace rescate {

class Store;
class World;

namespace keys {
inline constexpr const char* kMoney = "dinero";
inline constexpr const char* kExperience = "EXP";
// The highest mission unlocked on the mission panel (0 to 6).
inline constexpr const char* kMission = "mision";
// The mission chosen on the menu, played next by the selection screen. Kept apart from
// "mision" so that replaying an early mission does not lock the later ones again.
inline constexpr const char* kChosenMission = "misionElegida";
inline constexpr const char* kTraining = "training";
inline constexpr const char* kMaskChosen = "hayM";
inline constexpr const char* kMaskIndex = "MSC";
inline constexpr const char* kNoBanner = "tranguio";
// 1 once weapon number n has been bought in the shop, kept across launches.
inline std::string BoughtWeapon(int n) { return "armaComprada" + std::to_string(n); }
}  // namespace keys

class SavedProgress {
public:
    explicit SavedProgress(Store* store) : store_(store) {}
    explicit SavedProgress(World& world);

    int Get(const char* key) const;
    bool Has(const char* key) const;
    // False when the value could not be saved (the store says why in the log).
    bool Set(const char* key, int value);
    void SetIfAbsent(const char* key, int value = 0);
    // Writes that only make sense together (money paid and what it bought): all saved or none.
    bool Together(const std::function<bool()>& writes);

    // The mission reward for finishing the scene `scene`: 50 experience, 10 money, the
    // training marked done in "Training", and "MisionN" unlocking mission N + 1. Saved all
    // together or not at all; once on disk the log says "Saved progress:" and the values.
    bool PayMissionReward(std::string_view scene);
    // The mission the selection screen opens: the one chosen on the menu, else the furthest
    // unlocked, never past the last mission.
    int MissionToPlay() const;

    static constexpr int kMissions = 6;
    static constexpr int kExperiencePerReward = 50;
    static constexpr int kMoneyPerReward = 10;

private:
    Store* store_;
};

}  // namespace rescate
