#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"

namespace rescate {

bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": input script not found";
        return false;
    }
    try {
        return Load(nlohmann::json::parse(in, nullptr, true, true), path, error);
    } catch (const nlohmann::json::parse_error& e) {
        error = path + ": expected JSON: " + e.what();
        return false;
    }
}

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
        if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<int>() < 0)
            return fail(i, "frame", "a frame number >= 0");
        Event ev;
        ev.frame = e["frame"].get<int>();
        if (e.contains("axes")) {
            if (!e["axes"].is_object()) return fail(i, "axes", "an object of axis values");
            for (auto& [k, v] : e["axes"].items()) {
                if (!v.is_number()) return fail(i, "axes." + k, "a number");
                ev.axes.emplace_back(Name(k), v.get<float>());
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
            if (!m.is_array() || m.size() != 2 || !m[0].is_number() || !m[1].is_number())
                return fail(i, "mouse", "[x, y] in pixels");
            ev.mouse = Vec2(m[0].get<float>(), m[1].get<float>());
        }
        out.push_back(std::move(ev));
    }
    std::stable_sort(out.begin(), out.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    events_ = std::move(out);
    return true;
}

void ScriptedInput::Add(Event e) {
    auto it = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](int f, const Event& ev) { return f < ev.frame; });
    events_.insert(it, std::move(e));
}

int ScriptedInput::lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

std::vector<std::pair<uint32_t, bool>> Input::ScriptButtonNames(const ScriptedInput* script) {
    std::vector<std::pair<uint32_t, bool>> out;
    if (!script) return out;
    for (const auto& e : script->events())
        for (auto& [n, v] : e.buttons) out.emplace_back(n.id(), v);
    return out;
}

}  // namespace rescate
