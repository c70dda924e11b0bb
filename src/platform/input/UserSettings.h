#pragma once
// The player's own settings, kept in the user config directory between runs: resolution,
// fullscreen, volumes and key bindings. A missing or broken file gives the defaults with one
// log line; saving writes a temporary file and renames it over the old one, so a crash while
// saving leaves either the old settings or the new, never a torn file.
//   {"resolution": [1280, 720], "fullscreen": false,
//    "volumes": {"master": 1, "effects": 1, "music": 0.8}, "gamepad": {"deadZone": 0.2, "rumble": 1},
//    "threads": 0,
//    "bindings": {"Roll": {"positive": "space", "altPositive": "joystick 1 button 1"}}}
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace rescate {

class Input;

class UserSettings {
public:
    // One axis side per entry: "positive", "negative", "altPositive", "altNegative".
    using Binding = std::map<std::string, std::string>;

    int width = 1280;        // window size in pixels, 320..16384
    int height = 720;
    bool fullscreen = false;
    float masterVolume = 1;  // 0..1
    float effectsVolume = 1;
    float musicVolume = 0.8f;
    // Stick travel ignored around the centre, 0..0.9, for every gamepad axis; negative keeps
    // each axis's own from the input map.
    float gamepadDeadZone = -1;
    // How hard the pads shake on shots, hits and blasts, 0..1; 0 turns rumble off.
    float gamepadRumble = 1;
    // Threads the frame may use, 1..256; 0: every core. The game plays the same whatever it is.
    int threads = 0;
    // Replaces the named sides of the input map's key entry of that name.
    std::map<std::string, Binding> bindings;

    // $XDG_CONFIG_HOME/rescate/settings.json (or ~/.config/...), else SDL's preference folder;
    // the environment variable RESCATE_SETTINGS names another file. Empty when none is known.
    static std::string DefaultPath();

    // Reads `path`; on any problem keeps the defaults for what is missing or wrong and writes
    // one log line. True when the file was read without problems.
    bool Load(const std::string& path);
    // Atomic; false with one log line when the file cannot be written (the old one is kept).
    bool Save(const std::string& path) const;

    nlohmann::json ToJson() const;

    // Applies the bindings to an input map document (as Input::LoadMap reads it). A binding
    // naming no axis adds a key entry; an unknown key name is skipped with a log line.
    void ApplyBindings(nlohmann::json& mapDoc) const;
    // Reads the map file, applies the bindings and loads it into `input`.
    bool LoadInputMap(Input& input, const std::string& mapPath) const;
};

}  // namespace rescate
