#pragma once
// Turns a level source (a tile map and a JSON list of what stands on it, see
// assets/levels/README.md) into the scene JSON the engine loads. The same source always gives
// the same bytes.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rescate::levels {

struct LevelError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    // "file:line:column: message", the form editors jump to.
    std::string Text() const;
};

struct LevelOptions {
    // Whether a file exists under the asset folder ("templates/enemies/EnemySoldier.json");
    // unset, every template is taken on trust.
    std::function<bool(const std::string&)> assetExists;
};

// A wall or cover block made of merged tiles: columns [col, col + width), rows [row, row + height).
struct TileRect {
    int col = 0, row = 0, width = 0, height = 0;
};

struct CompiledLevel {
    bool ok = false;
    LevelError error;            // the first fault, when not ok
    nlohmann::json scene;
    std::string bytes;           // the scene file's text
    std::vector<std::string> map;  // the tile rows, padded to one width
    std::vector<TileRect> walls;
};

CompiledLevel CompileLevel(const std::string& source, const std::string& fileName, const LevelOptions& options = {});

// World position (x, z) of a tile's centre for a map of `width` x `height` tiles, one metre
// each, row 0 to the north (+z).
double TileX(int col, int width);
double TileZ(int row, int height);

}  // namespace rescate::levels
