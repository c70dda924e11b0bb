#pragma once
// The build list (assets/build.json) and scene loading. A load asked for during a frame
// replaces the scene at the end of that frame; objects kept across loads survive.
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace rescate {

class World;

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Reads build.json on first use; false (with an error line) when missing or bad.
    bool LoadBuildList();
    int sceneCount();
    // Build index of a scene name, -1 when the name is not in the build list.
    int IndexOf(std::string_view name);
    const std::string& NameAt(int index);

    // Asks for a load at the end of the frame. Unknown names log an error and load nothing.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Loads at once (the app's first scene, tests). False, with one error line, on bad data;
    // the current scene then stays as it was.
    bool LoadSceneNow(std::string_view name);
    // Loads a scene file directly, bypassing the build list (tests and tools only).
    bool LoadSceneFile(const std::string& relativePath, const std::string& sceneName);
    void ApplyPendingLoad();

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneIndex() const { return activeIndex_; }
    // The "settings" block of the loaded scene file (navigation sizes and the like).
    const nlohmann::json& sceneSettings() const;
    int loadCount() const { return loadCount_; }
    const std::string& lastError() const { return lastError_; }

private:
    World& world_;
    std::vector<std::string> build_;
    bool buildLoaded_ = false;
    std::string pending_;
    bool hasPending_ = false;
    std::string activeName_;
    int activeIndex_ = -1;
    std::unique_ptr<nlohmann::json> settings_;  // the scene file's "settings" object
    int loadCount_ = 0;
    std::string lastError_;
};

}  // namespace rescate
