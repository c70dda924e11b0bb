/*
 * Reads a JSON input script into a list of events ordered by frame, which Input then takes its
 * values from. LoadFile parses the file and hands the document to Load, which checks each field as
 * it builds a new list and swaps that list in only at the end. Add puts a single event into the
 * same order. Both keep events of one frame in the order they were given, so a later one can
 * override an earlier one.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"
#include "platform/input/Input.h"

namespace rescate {

bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    nlohmann::json doc;
    if (ReadJsonFile(path, path, doc, error) != JsonFileError::None) {
        // Only the wording for a missing file is replaced, so that it speaks of an input script;
        // other read errors pass through as they are.
        if (error.ends_with(": file not found")) error = path + ": input script not found";
        return false;
    }
    return Load(doc, path, error);
}

namespace {
// A float the game can hold: finite and within float range.
bool ReadNumber(const nlohmann::json& v, float& out) {
    // The comparison is negated so that NaN, which fails any comparison, is turned down together
    // with infinities and values such as 1e300. On false, `out` is left as it was.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

// Accepts either a bare array or an object with an "events" array. The first bad field ends the
// load with its message, and the events already held stay in place.
bool ScriptedInput::Load(const nlohmann::json& doc, const std::string& file, std::string& error) {
    auto fail = [&](size_t i, const std::string& field, const std::string& expected) {
        error = file + ": event " + std::to_string(i) + ": field '" + field + "': expected " + expected;
        return false;
    };
    const nlohmann::json* arr = &doc;
    if (doc.is_object() && doc.contains("events")) arr = &doc["events"];
    if (!arr->is_array()) return fail(0, "events", "an array of events");
    std::vector<Event> out;
    for (size_t i = 0; i < arr->size(); ++i) {
        const auto& e = (*arr)[i];
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer())
            return fail(i, "frame", "a frame number 0.." + std::to_string(kMaxFrame));
        // The JSON library keeps signed and unsigned integers apart, so each is checked in its own
        // type. Read as int64_t, 18446744073709551615 would become -1 instead of being seen as too
        // large.
        const auto& f = e["frame"];
        if ((f.is_number_unsigned() && f.get<uint64_t>() > static_cast<uint64_t>(kMaxFrame)) ||
            (!f.is_number_unsigned() && (f.get<int64_t>() < 0 || f.get<int64_t>() > kMaxFrame)))
            return fail(i, "frame", "a frame number 0.." + std::to_string(kMaxFrame) + ", got " + f.dump());
        Event ev;
        ev.frame = static_cast<int>(f.get<int64_t>());
        if (e.contains("axes")) {
            if (!e["axes"].is_object()) return fail(i, "axes", "an object of axis values");
            for (auto& [k, v] : e["axes"].items()) {
                float value = 0;
                if (!ReadNumber(v, value)) return fail(i, "axes." + k, "a number within the float range");
                ev.axes.emplace_back(Name(k), value);
            }
        }
        if (e.contains("buttons")) {
            if (!e["buttons"].is_object()) return fail(i, "buttons", "an object of button states");
            for (auto& [k, v] : e["buttons"].items()) {
                if (!v.is_boolean()) return fail(i, "buttons." + k, "true or false");
                ev.buttons.emplace_back(Name(k), v.get<bool>());
            }
        }
        if (e.contains("keys")) {
            if (!e["keys"].is_object()) return fail(i, "keys", "an object of key states");
            for (auto& [k, v] : e["keys"].items()) {
                Key key = KeyFromName(k);
                if (key == Key::None) return fail(i, "keys." + k, "a key name");
                if (!v.is_boolean()) return fail(i, "keys." + k, "true or false");
                ev.keys.emplace_back(key, v.get<bool>());
            }
        }
        if (e.contains("mouse")) {
            const auto& m = e["mouse"];
            Vec2 at;
            if (!m.is_array() || m.size() != 2 || !ReadNumber(m[0], at.x) || !ReadNumber(m[1], at.y))
                return fail(i, "mouse", "[x, y] in pixels");
            ev.mouse = at;
        }
        if (e.contains("touches")) {
            const auto& t = e["touches"];
            if (!t.is_array() || t.size() > kMaxTouches)
                return fail(i, "touches", "an array of up to " + std::to_string(kMaxTouches) + " [x, y] in pixels");
            std::vector<Vec2> fingers;
            for (size_t k = 0; k < t.size(); ++k) {
                Vec2 at;
                if (!t[k].is_array() || t[k].size() != 2 || !ReadNumber(t[k][0], at.x) || !ReadNumber(t[k][1], at.y))
                    return fail(i, "touches." + std::to_string(k), "[x, y] in pixels");
                fingers.push_back(at);
            }
            // An empty array still sets the optional, which means "no fingers down"; without the
            // field it stays unset and the touches do not change.
            ev.touches = std::move(fingers);
        }
        out.push_back(std::move(ev));
    }
    // The sort is stable so that entries for the same frame keep their order in the file.
    std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    events_ = std::move(out);
    return true;
}

void ScriptedInput::Add(Event e) {
    // upper_bound finds the place after events of the same frame: adding frame 5 to frames 3, 5, 8
    // puts it just before 8.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](int f, const Event& ev) { return f < ev.frame; });
    events_.insert(it, std::move(e));
}

// Relies on the list being sorted. An empty script gives 0, the same as one whose events all sit
// at frame 0.
int ScriptedInput::lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

// Lists a name once for each time an event mentions it, so names can repeat. Input::SetScript uses
// just the names, to make the buttons exist before the script first presses them. A null script
// gives an empty list.
std::vector<std::pair<uint32_t, bool>> Input::ScriptButtonNames(const ScriptedInput* script) {
    std::vector<std::pair<uint32_t, bool>> out;
    if (!script) return out;
    for (const auto& e : script->events())
        for (auto& [n, v] : e.buttons) out.emplace_back(n.id(), v);
    return out;
}

}  // namespace rescate
