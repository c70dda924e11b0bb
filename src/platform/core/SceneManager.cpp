/*
 * Keeps the list of scene names from build.json and swaps the world's contents from one scene file
 * to another. LoadScene checks a name against that list and only records it; ApplyPendingLoad
 * later hands it to LoadSceneNow, which loads at once through LoadSceneFile. There the new objects
 * are built aside in an ObjectLoader, and the old scene is unloaded only when the whole file has
 * been read without an error.
 */
#include "platform/core/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/core/WorldStaging.h"

namespace rescate {

SceneManager::SceneManager(World& world) : world_(world), settings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
SceneManager::~SceneManager() = default;

const nlohmann::json& SceneManager::sceneSettings() const { return *settings_; }

// Names are gathered in a local list and moved into build_ only when all are valid, so a bad entry
// leaves no partial list. A failure is not remembered: the next call reads the file again and logs
// again.
bool SceneManager::LoadBuildList() {
    if (buildLoaded_) return true;
    try {
        Json doc = world_.assets().ReadJson("build.json");
        if (!doc.contains("scenes") || !doc["scenes"].is_array())
            throw LoadError("build.json: field 'scenes': expected an array of scene names");
        std::vector<std::string> names;
        for (const Json& s : doc["scenes"]) {
            if (!s.is_string()) throw LoadError("build.json: field 'scenes': expected scene names as texts");
            names.push_back(s.get<std::string>());
        }
        build_ = std::move(names);
        buildLoaded_ = true;
        return true;
    } catch (const LoadError& e) {
        Log::Error(e.what());
        return false;
    } catch (const std::exception& e) {
        Log::Error(std::string("build.json: ") + e.what());
        return false;
    }
}

int SceneManager::sceneCount() {
    LoadBuildList();
    return static_cast<int>(build_.size());
}

int SceneManager::IndexOf(std::string_view name) {
    LoadBuildList();
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

// Returns a reference, so an index out of range yields a static empty string that outlives the
// call. With three scenes, 2 gives the last name, while 3 and -1 give the empty one.
const std::string& SceneManager::NameAt(int index) {
    static const std::string none;
    LoadBuildList();
    return index >= 0 && static_cast<size_t>(index) < build_.size() ? build_[static_cast<size_t>(index)] : none;
}

bool SceneManager::LoadScene(std::string_view name) {
    if (IndexOf(name) < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    // There is one slot: a second request before ApplyPendingLoad replaces the first.
    pending_ = std::string(name);
    hasPending_ = true;
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const std::string& name = NameAt(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build settings");
        return false;
    }
    return LoadScene(name);
}

void SceneManager::ApplyPendingLoad() {
    if (!hasPending_) return;
    // Flag and name are cleared before loading, so a LoadScene call made while the load runs stays
    // pending for the next ApplyPendingLoad instead of being wiped.
    hasPending_ = false;
    std::string name = std::move(pending_);
    pending_.clear();
    LoadSceneNow(name);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    // The file name comes from the build list, never from the caller's text.
    bool ok = LoadSceneFile("scenes/" + build_[static_cast<size_t>(index)] + ".json", build_[static_cast<size_t>(index)]);
    if (ok) activeIndex_ = index;
    return ok;
}

bool SceneManager::LoadSceneFile(const std::string& relativePath, const std::string& sceneName) {
    Json doc;
    // Declared outside the try block so that the handler can still discard what was built.
    ObjectLoader loader(world_, relativePath, false);
    try {
        doc = world_.assets().ReadJson(relativePath);
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            loader.Fail("a scene {\"objects\": [...]}");
        if (doc.contains("settings") && !doc["settings"].is_object()) {
            loader.field = "settings";
            loader.Fail("an object");
        }
        for (const Json& node : doc["objects"]) loader.Build(node, nullptr);
        loader.ResolveFields();
    } catch (const std::exception& e) {
        // LoadError names file, object and field itself; anything else gets the file at least.
        loader.DiscardAll();
        lastError_ = dynamic_cast<const LoadError*>(&e) ? e.what() : relativePath + ": " + e.what();
        Log::Error(lastError_);
        return false;
    }
    // From here the old scene is given up, so every check that can reject the file comes earlier.
    WorldStaging::UnloadSceneObjects(world_);
    // Settings, name and index change before the commit, so code run by it already reads the new
    // scene's values. References from an earlier sceneSettings() call dangle after this.
    settings_ = std::make_unique<nlohmann::json>(doc.contains("settings") ? doc["settings"] : nlohmann::json::object());
    activeName_ = sceneName;
    // Gives -1 for a scene loaded directly under a name outside the build list.
    activeIndex_ = IndexOf(sceneName);
    ++loadCount_;
    WorldStaging::CommitMany(world_, loader.roots());
    WorldStaging::NotifySceneLoaded(world_);
    return true;
}

}  // namespace rescate
