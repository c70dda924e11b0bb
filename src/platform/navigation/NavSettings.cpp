/*
 * Parses a scene's navigation block into build settings, derives voxel sizes left at 0 and hashes
 * the result. A faulty value does not stop the parse: the first problem is kept in `error` and
 * reading goes on, so a caller has to test `error` before using the result.
 */
#include "platform/navigation/NavSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/navigation/NavHash.h"

namespace rescate {

// An explicit size wins; otherwise it is a third of the radius, held between 0.05 and 0.5. The
// default radius of 0.5 gives about 0.167, and a radius of 3 gives 0.5 instead of 1.
float NavSettings::EffectiveCellSize() const {
    if (cellSize > 0) return cellSize;
    return std::clamp(agentRadius / 3.0f, 0.05f, 0.5f);
}

float NavSettings::EffectiveCellHeight() const {
    if (cellHeight > 0) return cellHeight;
    return EffectiveCellSize() * 0.5f;
}

NavSettings NavSettings::FromJson(const nlohmann::json& block,
                                  const std::function<int(const std::string&)>& layerFromName, std::string& error) {
    NavSettings s;
    error.clear();
    // A null block is not an error: the scene simply takes the defaults.
    if (block.is_null()) return s;
    if (!block.is_object()) {
        error = "'navigation' must be an object";
        return s;
    }
    // Leaves `out` untouched when the key is absent, not a number or out of range, so the struct's
    // default survives.
    auto readFloat = [&](const char* key, float& out, float lo, float hi) {
        auto it = block.find(key);
        if (it == block.end()) return;
        if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
            if (error.empty()) {
                char range[64];
                std::snprintf(range, sizeof(range), " from %g to %g", lo, hi);
                error = std::string("'navigation.") + key + "' must be a number" + range;
            }
            return;
        }
        out = it->get<float>();
    };
    for (auto it = block.begin(); it != block.end(); ++it) {
        static const char* const known[] = {"agentRadius", "agentHeight", "agentClimb", "agentSlope", "cellSize",
                                            "cellHeight",  "tileSize",    "layers",     "maxObstacles"};
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok && error.empty()) error = "unknown key 'navigation." + it.key() + "'";
    }
    readFloat("agentRadius", s.agentRadius, 0.05f, 10);
    readFloat("agentHeight", s.agentHeight, 0.1f, 20);
    readFloat("agentClimb", s.agentClimb, 0, 10);
    readFloat("agentSlope", s.agentSlope, 0, 89);
    readFloat("cellSize", s.cellSize, 0.02f, 2);
    readFloat("cellHeight", s.cellHeight, 0.01f, 2);
    // The integers pass through a float to share the range check; a fraction is cut off, so 48.7
    // becomes 48.
    float tile = static_cast<float>(s.tileSize);
    readFloat("tileSize", tile, 16, 128);
    s.tileSize = static_cast<int>(tile);
    float obstacles = static_cast<float>(s.maxObstacles);
    readFloat("maxObstacles", obstacles, 1, 8192);
    s.maxObstacles = static_cast<int>(obstacles);
    if (auto it = block.find("layers"); it != block.end()) {
        if (!it->is_array()) {
            if (error.empty()) error = "'navigation.layers' must be an array of layer names";
        } else {
            // Starts empty, so a given list replaces the all-layers default. Unknown names are
            // skipped, and an empty list selects no layer.
            uint32_t mask = 0;
            for (const auto& n : *it) {
                int layer = n.is_string() ? layerFromName(n.get<std::string>()) : -1;
                if (layer < 0) {
                    if (error.empty()) error = "'navigation.layers' names an unknown layer " + n.dump();
                    continue;
                }
                mask |= 1u << layer;
            }
            s.layerMask = mask;
        }
    }
    return s;
}

// Hashes the effective cell sizes, so 0 and the same size written out give one value. layerMask is
// left out: it selects geometry, which NavigationSystem::Build hands to the cache key separately.
uint64_t NavSettings::Hash(uint64_t seed) const {
    NavHash h(seed);
    h.Add(agentRadius).Add(agentHeight).Add(agentClimb).Add(agentSlope);
    h.Add(EffectiveCellSize()).Add(EffectiveCellHeight()).Add(tileSize).Add(maxObstacles);
    return h.value();
}

}  // namespace rescate
