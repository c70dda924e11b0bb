#pragma once
// Agent sizes and voxel resolution used to build a scene's navigation mesh. Read from the
// "navigation" block of a scene's "settings".
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rescate {

struct NavSettings {
    float agentRadius = 0.5f;    // metres; the walkable area keeps this far from walls
    float agentHeight = 2.0f;    // metres of headroom an agent needs
    float agentClimb = 0.4f;     // metres; the highest step an agent walks up
    float agentSlope = 45.0f;    // degrees; steeper ground is not walkable
    float cellSize = 0;          // metres per voxel across; 0: agentRadius / 3
    float cellHeight = 0;        // metres per voxel up; 0: cellSize / 2
    int tileSize = 48;           // voxels per tile side [16..128]
    uint32_t layerMask = 0xffffffffu;  // object layers whose colliders are walkable geometry
    int maxObstacles = 512;      // carving obstacles alive at once

    float EffectiveCellSize() const;
    float EffectiveCellHeight() const;

    // Reads a "navigation" block; unknown keys and bad values are reported in `error`
    // (empty when all is well) and leave the defaults in place. Layer names are resolved
    // by `layerFromName` (-1 for an unknown name).
    static NavSettings FromJson(const nlohmann::json& block,
                                const std::function<int(const std::string&)>& layerFromName, std::string& error);

    // Stable bytes of every value that changes the built mesh (for the build cache key).
    uint64_t Hash(uint64_t seed) const;
};

}  // namespace rescate
