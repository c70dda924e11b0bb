/*
 * Recompiles the active level from its source, swaps the result in for the scene file being served
 * and asks for the scene to be loaded again. The steps that can fail come before the rename, so a
 * failure returns with the old scene file still in place and no load requested. NoSource means
 * there is nothing to compile; Failed comes with a line in the log.
 */
#include "LevelReload.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "levels/LevelCompiler.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace rescate {

namespace fs = std::filesystem;

LevelReloadResult ReloadLevelFromSource(World& world, const std::string& levelsFolder) {
    SceneManager& scenes = world.scenes();
    // The name comes from the build list, never from outside text.
    const std::string name = scenes.activeSceneName();
    if (name.empty() || scenes.IndexOf(name) < 0) return LevelReloadResult::NoSource;
    const fs::path source = fs::path(levelsFolder) / (name + ".level");
    std::error_code ec;
    // A scene without a source is an ordinary case, so it is not logged.
    if (!fs::is_regular_file(source, ec)) return LevelReloadResult::NoSource;
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        Log::Error(source.string() + ": cannot read the level source");
        return LevelReloadResult::Failed;
    }
    levels::LevelOptions options;
    AssetDatabase& assets = world.assets();
    options.assetExists = [&assets](const std::string& rel) { return assets.Exists(rel); };
    levels::CompiledLevel level = levels::CompileLevel(text.str(), source.string(), options);
    if (!level.ok) {
        Log::Error(level.error.Text());
        return LevelReloadResult::Failed;
    }
    const std::string rel = "scenes/" + name + ".json";
    const fs::path target = assets.Resolve(rel);
    const fs::path own = fs::path(assets.root()) / rel;
    // Resolve tells which file is really served. If that is the scene in the asset root itself, it
    // is not compiled output and must not be overwritten; an unresolved or absent target has
    // nothing to replace.
    if (target.empty() || fs::equivalent(target, own, ec) || !fs::exists(target, ec)) {
        Log::Warn("The level " + name + " is not served from its compiled source; " + rel + " stays as it is");
        return LevelReloadResult::Failed;
    }
    // Written beside it and moved over it, so a reader never sees half a scene.
    const fs::path part = target.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << level.bytes;
        // Output is buffered, so a full disk may show only at the flush.
        if (!out.flush()) {
            Log::Error(part.string() + ": cannot write the compiled level");
            fs::remove(part, ec);
            return LevelReloadResult::Failed;
        }
    }
    // The part file lies in the target's own folder, so the rename stays on one filesystem and
    // replaces the old scene in one step.
    fs::rename(part, target, ec);
    if (ec) {
        Log::Error(target.string() + ": cannot replace the compiled level: " + ec.message());
        fs::remove(part, ec);
        return LevelReloadResult::Failed;
    }
    Log::Info("Level " + name + " compiled again from " + source.filename().string());
    scenes.LoadScene(name);
    return LevelReloadResult::Reloading;
}

}  // namespace rescate
