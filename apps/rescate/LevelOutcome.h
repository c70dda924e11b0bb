#pragma once
// What a level's ending says beyond its result: how far the objectives got, the time, the
// enemies killed and the players' deaths since the level loaded, and the time against the
// level's par (the line "par: N s" in the note of its source).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Handle.h"

namespace rescate {

class World;
class PrEnemyAI;
class PrTopDownCharController;

class LevelTally {
public:
    // A new level: counts start again from its first frame.
    void Restart(double sceneTime);
    // Once a frame: notes enemies that fell and players who died since the last call.
    void Sample(World& world);
    // {"objective": {...}, "time", "kills", "deaths"} and, with a par, "par" and "versusPar".
    nlohmann::json Details(World& world, bool complete) const;

private:
    double start_ = 0;
    int kills_ = 0;
    int deaths_ = 0;
    std::vector<Ref<PrEnemyAI>> fallen_;  // counted already
    std::vector<bool> wasDead_ = std::vector<bool>(5, false);  // by player number
    std::vector<PrEnemyAI*> scratch_;              // reused every frame
    std::vector<PrTopDownCharController*> players_;
};

// The seconds of the par line in a level source's note, when it has one.
std::optional<float> ParFromSource(const std::string& source);

}  // namespace rescate
