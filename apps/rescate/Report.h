#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelOutcome.h"

namespace rescate {

class World;
class Store;
struct LogLine;

// The value of "OBJECT_PATH:Behaviour.field" at the end of a run; null with "error" when it
// names nothing.
nlohmann::json WatchValue(World& world, const std::string& watch);
// A hash of every object's name, pose and field values: the same run gives the same hash.
uint64_t StateHash(World& world);
// The same as 16 hex digits, as reports and recordings write it.
std::string StateHashHex(World& world);
// What a run went through, gathered frame by frame: the scenes it loaded in order, how each
// level or match ended, and the wall-clock work of each frame.
class RunObserver {
public:
    explicit RunObserver(World& world);
    ~RunObserver();
    RunObserver(const RunObserver&) = delete;
    RunObserver& operator=(const RunObserver&) = delete;

    // After each step: notes a newly loaded scene and a level the game controller completed.
    void AfterFrame(int framesRun, double frameMs);
    const std::vector<std::string>& scenes() const { return scenes_; }
    // Whether the level or match has ended since the scene loaded.
    bool ended() const { return endedHere_; }
    // Each ending in order: {"result": "level complete" | "game over" | "match won", "scene",
    // "frame", and "reason" or "winner"}; a level's ending adds the objective it got to, the
    // time, kills and deaths, and its par (LevelTally::Details).
    const nlohmann::json& outcomes() const { return outcomes_; }
    // The last ending, or {"result": "still running"}.
    nlohmann::json outcome() const;
    // {"frames", "meanMs", "p99Ms", "worstMs"} of the frames timed.
    nlohmann::json frameTimes() const;

private:
    static void OnLine(const LogLine& line, void* self);
    // `frame`: the frames run when it happened, the one it happened in counted.
    void Add(nlohmann::json ending, int frame);
    World& world_;
    std::vector<std::string> scenes_;
    int loads_ = 0;
    int frame_ = 0;
    bool levelCompleteHere_ = false;
    LevelTally tally_;
    bool endedHere_ = false;
    nlohmann::json outcomes_ = nlohmann::json::array();
    std::vector<double> frameMs_;
};

nlohmann::json BuildReport(World& world, const Store* store, int framesRun, uint64_t seed,
                           const std::vector<std::string>& watch, const RunObserver* observed = nullptr);

}  // namespace rescate
