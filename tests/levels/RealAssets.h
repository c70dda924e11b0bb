#pragma once
// Compiler options that see the game's own asset folder, as the build's compile does.
#include <string>
#include <sys/stat.h>

#include "levels/LevelCompiler.h"

namespace rescate::test {

inline levels::LevelOptions RealAssets() {
    levels::LevelOptions o;
    o.assetExists = [](const std::string& rel) {
        struct stat st{};
        return stat((std::string(RESCATE_SOURCE_DIR) + "/assets/" + rel).c_str(), &st) == 0;
    };
    return o;
}

}  // namespace rescate::test
