#pragma once
// F9 in a window: the active level is compiled again from its source and reloaded, so a
// level can be changed while it is played. A compile error is logged with its file, line and
// column and the level being played stays.
#include <string>

namespace rescate {

class World;

enum class LevelReloadResult { NoSource, Failed, Reloading };

// `levelsFolder` holds the sources (NAME.level); the compiled scene replaces the one the asset
// folder serves from the build's generated files, and the scene is loaded again at the end of
// the frame.
LevelReloadResult ReloadLevelFromSource(World& world, const std::string& levelsFolder);

}  // namespace rescate
