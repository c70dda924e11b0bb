#pragma once
// Everything under assets/: templates (stored object trees, cloned on Instantiate), data
// assets shared for the whole run, the layer names. Paths are relative to the asset root and
// may not climb out of it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Handle.h"

namespace rescate {

class Asset;
class ClassInfo;
class GameObject;
class World;

class AssetDatabase {
public:
    AssetDatabase(World& world, std::string root);
    ~AssetDatabase();

    // Where the game's files are when nobody names a root: RESCATE_ASSETS when set; else the
    // assets of an install, share/rescate/assets beside the running bin/rescate; else the
    // source tree the program was built from.
    static std::string DefaultRoot();
    // "<prefix>/share/rescate" when the running program is an installed one (its assets are
    // there), else empty. The synthesised sounds of an install are in its "sounds" folder.
    static std::string InstalledDataDir();

    const std::string& root() const { return root_; }
    // A folder of files made by the build (compiled levels), read as if it were the asset
    // root wherever the root itself has no such file.
    void AddGeneratedRoot(std::string folder) { generated_.push_back(std::move(folder)); }
    // The full path of a file under the asset root (or a generated root holding it); empty
    // when `relative` is unsafe.
    std::string Resolve(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Parses a JSON file; throws LoadError naming the file.
    nlohmann::json ReadJson(const std::string& relative) const;

    // The stored root of a template; null (with one error line) when it cannot be loaded.
    GameObject* Template(const std::string& path);
    // Same, but throws LoadError so that a loader can stop with one message.
    GameObject* TemplateOrThrow(const std::string& path);
    // A data asset of the given class (or a subclass); null with one error line on failure.
    Asset* Get(const std::string& path, const ClassInfo& want);
    Asset* GetOrThrow(const std::string& path, const ClassInfo& want);
    template <class T>
    T* Get(const std::string& path) {
        return static_cast<T*>(Get(path, T::StaticClass()));
    }
    // Makes an asset from code (tests, defaults); it lives for the run like the loaded ones.
    Asset* Create(const ClassInfo& cls, const std::string& path);
    template <class T>
    T* Create(const std::string& path) {
        return static_cast<T*>(Create(T::StaticClass(), path));
    }

    // Layer names from layers.json (0..31); -1 for an unknown name.
    int LayerFromName(const std::string& name) const;
    const std::string& LayerName(int layer) const;

    void Clear();

private:
    void LoadLayers();
    World& world_;
    std::string root_;
    std::vector<std::string> generated_;
    std::map<std::string, GameObject*> templates_;
    std::vector<std::string> building_;  // templates whose objects are being built, outermost first
    std::map<std::string, std::unique_ptr<Asset>> assets_;
    std::string layerNames_[32];
    bool layersLoaded_ = false;
};

}  // namespace rescate
