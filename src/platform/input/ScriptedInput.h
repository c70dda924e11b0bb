#pragma once
// A script of input for headless runs: at given frames, axes, buttons, keys, the pointer and
// the fingers on the screen take values that hold until a later entry changes them. Pixels
// count from the top left, as in the window (tests/scenario/scripts/README.md).
//   {"events": [{"frame": 0, "axes": {"Horizontal": 1}, "buttons": {"Fire": true},
//                "keys": {"r": true}, "mouse": [640, 360], "touches": [[100, 600]]}]}
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Names.h"
#include "platform/input/Key.h"

namespace rescate {

class ScriptedInput {
public:
    struct Event {
        int frame = 0;
        std::vector<std::pair<Name, float>> axes;
        std::vector<std::pair<Name, bool>> buttons;
        std::vector<std::pair<Key, bool>> keys;
        std::optional<Vec2> mouse;
        std::optional<std::vector<Vec2>> touches;  // every finger down from this frame; [] lifts them
    };
    static constexpr size_t kMaxTouches = 10;
    // The last frame a script may name: a run of that many frames still counts in an int.
    static constexpr int kMaxFrame = 1'000'000'000;
    // False with a message naming the file, the event and the field on bad data.
    bool Load(const nlohmann::json& doc, const std::string& file, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    void Add(Event e);
    const std::vector<Event>& events() const { return events_; }
    int lastFrame() const;

private:
    std::vector<Event> events_;  // sorted by frame
};

}  // namespace rescate
