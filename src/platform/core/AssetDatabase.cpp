/*
 * Loads JSON assets and object templates on first request and keeps them by path, so later
 * requests share one instance. GetOrThrow and TemplateOrThrow look in the cache, read the
 * document, register the new object and then fill its fields, taking the entry out again on
 * failure. Get and Template wrap them, logging the error and returning null. File names go through
 * Resolve, and layer names are read on the first lookup.
 */
#include "platform/core/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/core/WorldStaging.h"

namespace rescate {

AssetDatabase::AssetDatabase(World& world, std::string root) : world_(world), root_(std::move(root)) {
    // Entries without an initialiser are null pointers, which the loop turns into empty names.
    static const char* defaults[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    for (int i = 0; i < 32; ++i) layerNames_[i] = defaults[i] ? defaults[i] : "";
}

AssetDatabase::~AssetDatabase() { Clear(); }

// Works from the running executable: /opt/g/bin/game gives /opt/g/share/rescate, accepted only if
// assets/build.json exists there. The result is empty when that file is missing or the link cannot
// be read.
std::string AssetDatabase::InstalledDataDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    fs::path data = exe.parent_path().parent_path() / "share" / "rescate";
    if (!fs::is_regular_file(data / "assets" / "build.json", ec)) return {};
    return data.string();
}

std::string AssetDatabase::DefaultRoot() {
    if (const char* env = std::getenv("RESCATE_ASSETS"); env && *env) return env;
    if (std::string data = InstalledDataDir(); !data.empty()) return data + "/assets";
    return std::string(RESCATE_SOURCE_DIR) + "/assets";
}

void AssetDatabase::Clear() {
    // Template roots are objects of the world and have to be discarded through it; clearing the
    // map alone would leave them there.
    for (auto& [path, root] : templates_) WorldStaging::Discard(world_, root);
    templates_.clear();
    assets_.clear();
}

// Returns an empty string for an empty or absolute path, a backslash, an embedded NUL or a ".."
// part. A file under root_ wins over the generated folders, which are tried in order. If none has
// the file, the root_ path comes back, so callers find it missing there.
std::string AssetDatabase::Resolve(const std::string& rel) const {
    if (rel.empty() || rel[0] == '/' || rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos)
        return {};
    std::stringstream ss(rel);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == "..") return {};
    std::string own = root_ + "/" + rel;
    struct stat st{};
    if (generated_.empty() || stat(own.c_str(), &st) == 0) return own;
    for (const std::string& g : generated_)
        if (std::string made = g + "/" + rel; stat(made.c_str(), &st) == 0) return made;
    return own;
}

bool AssetDatabase::Exists(const std::string& rel) const {
    std::string full = Resolve(rel);
    struct stat st{};
    return !full.empty() && stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Json AssetDatabase::ReadJson(const std::string& rel) const {
    std::string full = Resolve(rel);
    if (full.empty()) throw LoadError(rel + ": not a path inside the asset folder");
    Json doc;
    std::string error;
    JsonFileError e = ReadJsonFile(full, rel, doc, error);
    if (e == JsonFileError::NotFound) throw LoadError(rel + ": file not found under " + root_);
    if (e != JsonFileError::None) throw LoadError(error);
    return doc;
}

GameObject* AssetDatabase::TemplateOrThrow(const std::string& path) {
    auto it = templates_.find(path);
    if (it != templates_.end()) return it->second;
    // building_ lists the templates under construction, outermost first. Meeting path in it again
    // means a loop: if a contains b and b contains a, the chain reads "a -> b -> a".
    if (auto cyc = std::find(building_.begin(), building_.end(), path); cyc != building_.end()) {
        std::string chain;
        for (auto i = cyc; i != building_.end(); ++i) chain += *i + " -> ";
        throw LoadError(path + ": expected a template that does not contain itself, got the chain " + chain + path);
    }
    Json doc = ReadJson(path);
    ObjectLoader loader(world_, path, true);
    building_.push_back(path);
    try {
        GameObject* root = loader.Build(doc, nullptr);
        building_.pop_back();
        templates_[path] = root;  // before fields, so a template may name itself
        loader.ResolveFields();
        return root;
    } catch (...) {
        // An exception from Build leaves path on the stack, while one from ResolveFields comes
        // after the pop, hence the check.
        if (!building_.empty() && building_.back() == path) building_.pop_back();
        // Without this, later requests would be given the root that DiscardAll removes.
        templates_.erase(path);
        loader.DiscardAll();
        throw;
    }
}

// The text of a LoadError is logged as it stands; other exceptions do not know the asset, so the
// path is put in front.
GameObject* AssetDatabase::Template(const std::string& path) {
    try {
        return TemplateOrThrow(path);
    } catch (const LoadError& e) {
        Log::Error(e.what());
        return nullptr;
    } catch (const std::exception& e) {
        Log::Error(path + ": " + e.what());
        return nullptr;
    }
}

// Registers an empty asset under path, replacing an entry already there, and returns null for a
// class that is not an asset or has no create function. class_ is set before registration because
// the type check on a cache hit reads it.
Asset* AssetDatabase::Create(const ClassInfo& cls, const std::string& path) {
    if (cls.kind != ClassKind::Asset || !cls.create) return nullptr;
    std::unique_ptr<Asset> a(static_cast<Asset*>(cls.create()));
    a->class_ = &cls;
    a->path_ = path;
    Asset* raw = a.get();
    assets_[path] = std::move(a);
    return raw;
}

Asset* AssetDatabase::GetOrThrow(const std::string& path, const ClassInfo& want) {
    auto it = assets_.find(path);
    if (it != assets_.end()) {
        if (!it->second->classInfo().IsA(want))
            throw LoadError(path + ": expected a " + want.name + " asset, got " + it->second->classInfo().name);
        return it->second.get();
    }
    Json doc = ReadJson(path);
    ObjectLoader ctx(world_, path, true);
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
        ctx.Fail("an asset object with a \"type\" naming its class");
    std::string type = doc["type"].get<std::string>();
    const ClassInfo* cls = ClassInfo::Find(type);
    if (!cls || cls->kind != ClassKind::Asset) {
        ctx.field = "type";
        ctx.Fail("the name of an asset class, got \"" + type + "\"");
    }
    if (!cls->IsA(want)) throw LoadError(path + ": expected a " + want.name + " asset, got " + type);
    // Registered before its fields load, so a request for the same path during loading finds this
    // object, still partly filled, instead of reading the file again without end.
    Asset* a = Create(*cls, path);
    try {
        // Values may sit in a "fields" object or directly beside "type"; in the flat form "type"
        // has to be skipped, as it names the class and not a field.
        const Json& fields = doc.contains("fields") ? doc["fields"] : doc;
        for (auto& [key, value] : fields.items()) {
            if (&fields == &doc && (key == "type" || key == "fields")) continue;
            ctx.field = key;
            const FieldInfo* f = cls->FindFieldNamed(key);
            if (!f) ctx.Fail("a field of " + cls->name);
            f->load(a, value, ctx);
        }
        // Keeps an OnLoaded failure from being reported against the last field read.
        ctx.field.clear();
        std::string err;
        if (!a->OnLoaded(err)) ctx.Fail(err);
    } catch (...) {
        // Drops the half-filled asset, so the next request starts again from the file.
        assets_.erase(path);
        throw;
    }
    return a;
}

Asset* AssetDatabase::Get(const std::string& path, const ClassInfo& want) {
    try {
        return GetOrThrow(path, want);
    } catch (const LoadError& e) {
        Log::Error(e.what());
        return nullptr;
    } catch (const std::exception& e) {
        Log::Error(path + ": " + e.what());
        return nullptr;
    }
}

void AssetDatabase::LoadLayers() {
    // Set before reading, so a missing or unreadable file is not tried on every lookup and the
    // built-in names stay in use.
    layersLoaded_ = true;
    if (!Exists("layers.json")) return;
    try {
        Json doc = ReadJson("layers.json");
        if (doc.contains("layers") && doc["layers"].is_array()) {
            const Json& l = doc["layers"];
            // Names are replaced by index. An entry that is not a string empties its name, a short
            // list leaves the later names alone, and entries past index 31 are ignored.
            for (size_t i = 0; i < l.size() && i < 32; ++i)
                layerNames_[i] = l[i].is_string() ? l[i].get<std::string>() : "";
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("layers.json: ") + e.what());
    }
}

int AssetDatabase::LayerFromName(const std::string& name) const {
    if (!layersLoaded_) const_cast<AssetDatabase*>(this)->LoadLayers();
    // Unused layers have empty names, so an empty request would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}

const std::string& AssetDatabase::LayerName(int layer) const {
    if (!layersLoaded_) const_cast<AssetDatabase*>(this)->LoadLayers();
    // Static, because the method returns a reference that must stay valid for an out-of-range
    // layer too.
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : none;
}

}  // namespace rescate
