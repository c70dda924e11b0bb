/*
 * Turns a JSON settings file into a UserSettings object and back, and lays the player's key
 * bindings over an input map before the game loads it. Load starts from the defaults and
 * overwrites only values that pass their range and type checks, so a bad entry costs just itself.
 * Save goes the other way through ToJson, which has to write a form that Load accepts again.
 * LoadInputMap reads the map file, lets ApplyBindings edit the JSON in memory and hands the result
 * to Input; the map file on disk is not written. Settings must therefore be loaded before the
 * input map for the bindings to count.
 */
#include "platform/input/UserSettings.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace rescate {
namespace {
using Json = nlohmann::json;
namespace fs = std::filesystem;

const char* const kSides[] = {"positive", "negative", "altPositive", "altNegative"};

bool IsSide(const std::string& s) {
    for (const char* k : kSides)
        if (s == k) return true;
    return false;
}

// Separates with a comma: "volumes.music" and "threads" give "volumes.music, threads".
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Past this a stick would hardly move anything.
constexpr float kMaxDeadZone = 0.9f;

// Leaves `out` untouched on failure, so the caller's default survives. The range is tested as a
// double, before narrowing: 1.00000001 is refused here, though as a float it would round to
// exactly 1.
bool ReadVolume(const Json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!(d >= 0 && d <= 1)) return false;
    auto f = static_cast<float>(d);
    out = f;
    return true;
}

// One write may take only part of the data: if 60 of 100 bytes go through, the next round starts
// at byte 60. An interrupted call is simply repeated.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

std::string UserSettings::DefaultPath() {
    if (const char* p = std::getenv("RESCATE_SETTINGS"); p && *p) return p;
    // Relative XDG values are to be ignored.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return std::string(x) + "/rescate/settings.json";
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.config/rescate/settings.json";
    // SDL hands over a string that ends in a path separator and must be released with SDL_free, so
    // it is copied first.
    if (char* pref = SDL_GetPrefPath("Rescate", "Rescate")) {
        std::string out = std::string(pref) + "settings.json";
        SDL_free(pref);
        return out;
    }
    return {};
}

bool UserSettings::Load(const std::string& path) {
    *this = UserSettings{};
    Json doc;
    std::string error;
    switch (ReadJsonFile(path, path, doc, error, false)) {
        case JsonFileError::None: break;
        case JsonFileError::NotFound:
            Log::Info("Settings: no settings file at " + path + "; using the defaults");
            return false;
        default:
            Log::Warn("Settings: " + error + "; using the defaults");
            return false;
    }
    if (!doc.is_object()) {
        Log::Warn("Settings: " + path + " does not hold an object; using the defaults");
        return false;
    }

    // Names of rejected entries, gathered so that the whole file yields a single warning at the
    // end.
    std::vector<std::string> bad;
    if (doc.contains("resolution")) {
        const Json& r = doc["resolution"];
        // Both numbers must pass or neither is taken. They are compared as 64-bit values because a
        // width such as 4294968576 would wrap to 1280 if it were cut to 32 bits first.
        if (r.is_array() && r.size() == 2 && r[0].is_number_integer() && r[1].is_number_integer() &&
            r[0].get<int64_t>() >= 320 && r[0].get<int64_t>() <= 16384 && r[1].get<int64_t>() >= 200 &&
            r[1].get<int64_t>() <= 16384) {
            width = static_cast<int>(r[0].get<int64_t>());
            height = static_cast<int>(r[1].get<int64_t>());
        } else {
            bad.push_back("resolution");
        }
    }
    if (doc.contains("fullscreen")) {
        if (doc["fullscreen"].is_boolean()) fullscreen = doc["fullscreen"].get<bool>();
        else bad.push_back("fullscreen");
    }
    if (doc.contains("volumes")) {
        const Json& v = doc["volumes"];
        if (!v.is_object()) {
            bad.push_back("volumes");
        } else {
            struct {
                const char* key;
                float* out;
            } vols[] = {{"master", &masterVolume}, {"effects", &effectsVolume}, {"music", &musicVolume}};
            for (auto& vol : vols)
                if (v.contains(vol.key) && !ReadVolume(v[vol.key], *vol.out)) bad.push_back(std::string("volumes.") + vol.key);
        }
    }
    if (doc.contains("gamepad")) {
        const Json& g = doc["gamepad"];
        // An object with neither known key is reported too, so a misspelt name does not pass in
        // silence.
        if (!g.is_object() || (!g.contains("deadZone") && !g.contains("rumble"))) {
            bad.push_back("gamepad");
        } else {
            if (g.contains("deadZone")) {
                // A negative value is refused although the field uses one to mean "keep the map's
                // own"; in the file that is expressed by leaving the key out.
                if (!g["deadZone"].is_number() || !(g["deadZone"].get<float>() >= 0) ||
                    !(g["deadZone"].get<float>() <= kMaxDeadZone))
                    bad.push_back("gamepad.deadZone");
                else
                    gamepadDeadZone = g["deadZone"].get<float>();
            }
            if (g.contains("rumble") && !ReadVolume(g["rumble"], gamepadRumble)) bad.push_back("gamepad.rumble");
        }
    }
    if (doc.contains("threads")) {
        const Json& t = doc["threads"];
        if (t.is_number_integer() && t.get<int64_t>() >= 0 && t.get<int64_t>() <= 256)
            threads = static_cast<int>(t.get<int64_t>());
        else
            bad.push_back("threads");
    }
    if (doc.contains("bindings")) {
        const Json& b = doc["bindings"];
        if (!b.is_object()) {
            bad.push_back("bindings");
        } else {
            for (auto& [name, sides] : b.items()) {
                if (!sides.is_object()) {
                    bad.push_back("bindings." + name);
                    continue;
                }
                // Sides are judged one by one: with a good "positive" and an unreadable
                // "negative", the first is kept and only the second is reported. A name left with
                // no good side gets no entry.
                Binding kept;
                for (auto& [side, text] : sides.items()) {
                    InputBinding parsed;
                    if (IsSide(side) && text.is_string() && Input::ParseBinding(text.get<std::string>(), parsed))
                        kept[side] = text.get<std::string>();
                    else
                        bad.push_back("bindings." + name + "." + side);
                }
                if (!kept.empty()) bindings[name] = std::move(kept);
            }
        }
    }
    // False here does not mean that only defaults are in force: every entry not listed has already
    // been applied.
    if (!bad.empty()) {
        Log::Warn("Settings: " + path + ": ignored " + Join(bad) + "; using the defaults for them");
        return false;
    }
    return true;
}

Json UserSettings::ToJson() const {
    Json doc;
    doc["resolution"] = Json::array({width, height});
    doc["fullscreen"] = fullscreen;
    doc["volumes"] = {{"master", masterVolume}, {"effects", effectsVolume}, {"music", musicVolume}};
    doc["gamepad"] = {{"rumble", gamepadRumble}};
    // The negative default is left out, since Load would reject it on the next start.
    if (gamepadDeadZone >= 0) doc["gamepad"]["deadZone"] = gamepadDeadZone;
    doc["threads"] = threads;
    // Begins as an object so that having no bindings writes {} and not null, which Load would
    // report as wrong.
    Json b = Json::object();
    for (const auto& [name, sides] : bindings) b[name] = sides;
    doc["bindings"] = b;
    return doc;
}

bool UserSettings::Save(const std::string& path) const {
    auto fail = [&](const std::string& what) {
        Log::Error("Settings: could not save " + path + ": " + what);
        return false;
    };
    if (path.empty()) return fail("no settings folder is known");
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.message());

    // The temporary file sits in the target's own folder because a rename is atomic only within
    // one file system.
    std::string tmp = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable buffer ending in a null.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(std::strerror(errno));
    std::string data = ToJson().dump(2) + "\n";
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on a file whose contents were never stored.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // errno is saved at once, as the close and unlink below may overwrite it. The first error is
    // the one reported.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(name.data());
        return fail(std::strerror(err));
    }
    // Make the rename itself durable.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Best effort: the new file is already in place, so a failure here does not make the save
    // fail.
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Edits the document in place; one without an "axes" array is left as it is.
void UserSettings::ApplyBindings(Json& mapDoc) const {
    if (!mapDoc.is_object() || !mapDoc.contains("axes") || !mapDoc["axes"].is_array()) return;
    Json& axes = mapDoc["axes"];
    // Capped again because the field is public and may hold a value that did not come through
    // Load.
    if (gamepadDeadZone >= 0)
        for (Json& a : axes)
            if (a.is_object() && a.value("type", std::string()) == "joystick") a["dead"] = std::min(gamepadDeadZone, kMaxDeadZone);
    for (const auto& [name, sides] : bindings) {
        // Looked up afresh for each name, since adding an entry below can move the array's
        // elements and leave an older pointer dangling.
        Json* entry = nullptr;
        // Takes the first entry of that name that is of a key type or has no type. A joystick axis
        // sharing the name is passed over, so it keeps working beside the keys.
        for (Json& a : axes)
            if (a.is_object() && a.contains("name") && a["name"].is_string() && a["name"].get<std::string>() == name &&
                (!a.contains("type") || a["type"] == "buttons" || a["type"] == "key")) {
                entry = &a;
                break;
            }
        if (!entry) {
            axes.push_back({{"name", name}, {"type", "buttons"}, {"gravity", 1000}, {"sensitivity", 1000}});
            entry = &axes.back();
        }
        for (const auto& [side, text] : sides) {
            InputBinding parsed;
            // Checked here as well as in Load, because bindings can also be filled in directly by
            // other code.
            if (!IsSide(side) || !Input::ParseBinding(text, parsed)) {
                Log::Warn("Settings: binding " + name + "." + side + " = \"" + text + "\" is not a key; skipped");
                continue;
            }
            // An empty text that parses removes the side from the entry; sides the player did not
            // mention keep the map's keys.
            if (text.empty()) entry->erase(side);
            else (*entry)[side] = text;
        }
    }
}

bool UserSettings::LoadInputMap(Input& input, const std::string& mapPath) const {
    Json doc;
    std::string error;
    if (JsonFileError e = ReadJsonFile(mapPath, mapPath, doc, error); e != JsonFileError::None) {
        Log::Error(e == JsonFileError::NotFound ? mapPath + ": input map not found" : error);
        return false;
    }
    // Has to come before LoadMap, which receives the already edited document.
    ApplyBindings(doc);
    return input.LoadMap(doc, mapPath);
}

}  // namespace rescate
