#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rescate {

class World;
class Store;

// The value of "OBJECT_PATH:Behaviour.field" at the end of a run; null with "error" when it
// names nothing.
nlohmann::json WatchValue(World& world, const std::string& watch);
// A hash of every object's name, pose and field values: the same run gives the same hash.
uint64_t StateHash(World& world);
// The same as 16 hex digits, as reports and recordings write it.
std::string StateHashHex(World& world);
nlohmann::json BuildReport(World& world, const Store* store, int framesRun, uint64_t seed,
                           const std::vector<std::string>& watch);

}  // namespace rescate
