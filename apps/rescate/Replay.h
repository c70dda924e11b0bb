#pragma once
// A recording of a run: what it started from (seed, scene, autopilot, the player's key
// bindings, the saved keys, the input script) and, for each frame, the device state the input
// model read, written as changes from the frame before. It ends with the frames run and the
// state hash. One JSON document a line, so a run that dies still leaves its input readable.
//   {"recording": "rescate", "version": 1, "seed": 7, "scene": "Arena", ...}
//   {"f": 12, "k": {"w": true}, "m": [640, 400], "d": [3, -1]}
//   {"end": true, "frames": 600, "stateHash": "5c0e..."}
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"

namespace rescate {

class ScriptedInput;

struct RunStart {
    uint64_t seed = 1;
    std::string scene;
    bool bot = false;
    nlohmann::json bindings = nlohmann::json::object();  // the player's own key bindings
    nlohmann::json store = nlohmann::json::object();     // saved keys when the run began
    nlohmann::json script;                               // the input script's events, or null
};

// The script's events in the form the script loader reads.
nlohmann::json ScriptToJson(const ScriptedInput& script);

class InputRecorder {
public:
    bool Open(const std::string& path, const RunStart& start, std::string& error);
    // Before a frame's step: the device state that frame will read. `frame` counts from 0.
    void Capture(int frame, const DeviceState& dev, bool mousePresent);
    bool Finish(int frames, const std::string& stateHash, std::string& error);

private:
    std::ofstream out_;
    std::string path_;
    DeviceState last_;
    bool lastMousePresent_ = false;
};

struct Recording {
    RunStart start;
    std::vector<std::pair<int, nlohmann::json>> frames;  // changes, by frame, ascending
    int frameCount = 0;
    std::string stateHash;
};

// False with a message naming the file, the line and what was expected.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);

class InputPlayer {
public:
    explicit InputPlayer(const Recording& r) : rec_(r) {}
    // Before a frame's step: puts that frame's recorded device state in place.
    void Apply(int frame, Input& input);

private:
    const Recording& rec_;
    size_t next_ = 0;
};

}  // namespace rescate
