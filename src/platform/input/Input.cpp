/*
 * Turns raw device state, an optional input script and virtual controls into named axes and
 * buttons that game code can query. LoadMap fills the axis list and an index from name to axes.
 * Once per frame BeginFrame copies the live devices_ into the snapshot frame_, lays the script
 * over it, then works out every axis and named button. Most queries read that snapshot, so their
 * answers hold steady until the next BeginFrame; virtual axes are read live. Pads and players
 * count from 1, and pad 0 means any pad where a pad is selected.
 */
#include "platform/input/Input.h"

#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/input/ScriptedInput.h"

namespace rescate {
namespace {
using Json = nlohmann::json;

float MoveTowards(float v, float target, float d) {
    if (std::fabs(target - v) <= d) return target;
    return v + (target > v ? d : -d);
}
}  // namespace

// Resets out first, so a failed parse leaves a default binding behind. Empty text counts as
// success: it means the side is unbound.
bool Input::ParseBinding(const std::string& text, InputBinding& out) {
    out = {};
    if (text.empty()) return true;
    // "joystick button 3" (any pad) or "joystick 2 button 3"
    if (text.rfind("joystick", 0) == 0) {
        int pad = 0, button = -1;
        // The numbered form is tried first. For "joystick button 3" it stops at the word "button"
        // with nothing read, so pad keeps its 0 (any pad) and the second pattern fills in the
        // button.
        if (std::sscanf(text.c_str(), "joystick %d button %d", &pad, &button) == 2 ||
            std::sscanf(text.c_str(), "joystick button %d", &button) == 1) {
            // BindingHeld indexes the pad's button array with this number unchecked, so the range
            // has to be enforced here.
            if (button < 0 || button >= static_cast<int>(PadButton::Count) || pad < 0 || pad > 4) return false;
            out.type = InputBinding::Type::PadButton;
            out.button = static_cast<PadButton>(button);
            out.pad = pad;
            return true;
        }
        return false;
    }
    Key k = KeyFromName(text);
    if (k == Key::None) return false;
    out.type = InputBinding::Type::Key;
    out.key = k;
    return true;
}

// Creates the system on first request. Systems run in the order they were added, so the first
// caller also decides where Input stands among them.
Input& Input::Of(World& world) {
    if (Input* in = world.system<Input>()) return *in;
    return world.AddSystem<Input>();
}

Input::Input() = default;
Input::~Input() = default;

// A missing file gets its own message; other failures log the text ReadJsonFile supplied. Either
// way the current map stays in use.
bool Input::LoadMapFile(const std::string& path) {
    Json doc;
    std::string error;
    if (JsonFileError e = ReadJsonFile(path, path, doc, error); e != JsonFileError::None) {
        Log::Error(e == JsonFileError::NotFound ? path + ": input map not found" : error);
        return false;
    }
    return LoadMap(doc, path);
}

// Parses the whole document into defs and replaces the live axes only after the last entry has
// passed. A bad entry logs its index and field and returns false with the old map untouched.
bool Input::LoadMap(const Json& doc, const std::string& file) {
    std::vector<AxisDef> defs;
    auto fail = [&](size_t i, const std::string& field, const std::string& expected) {
        Log::Error(file + ": axis " + std::to_string(i) + ": field '" + field + "': expected " + expected);
        return false;
    };
    if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array())
        return fail(0, "axes", "an array of axis definitions");
    const Json& arr = doc["axes"];
    for (size_t i = 0; i < arr.size(); ++i) {
        const Json& a = arr[i];
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string())
            return fail(i, "name", "the axis name as a text");
        AxisDef d;
        d.name = Name(a["name"].get<std::string>());
        std::string type = "buttons";
        if (a.contains("type")) {
            if (!a["type"].is_string()) return fail(i, "type", "buttons, mouse or joystick");
            type = a["type"].get<std::string>();
        }
        if (type == "buttons" || type == "key")
            d.type = AxisDef::Type::Buttons;
        else if (type == "mouse")
            d.type = AxisDef::Type::Mouse;
        else if (type == "joystick" || type == "pad")
            d.type = AxisDef::Type::Pad;
        else
            return fail(i, "type", "buttons, mouse or joystick");
        struct Side {
            const char* key;
            InputBinding* b;
        } sides[] = {{"positive", &d.positive}, {"negative", &d.negative}, {"altPositive", &d.altPositive},
                     {"altNegative", &d.altNegative}};
        // An absent side keeps its default binding; a side that is present must be a text that
        // parses.
        for (auto& s : sides) {
            if (!a.contains(s.key)) continue;
            if (!a[s.key].is_string() || !ParseBinding(a[s.key].get<std::string>(), *s.b))
                return fail(i, s.key, "a key name such as \"w\", \"left shift\", \"mouse 0\" or \"joystick 1 button 0\"");
        }
        auto num = [&](const char* k, float& out) {
            if (!a.contains(k)) return true;
            if (!a[k].is_number()) return false;
            double v = a[k].get<double>();
            // Written as a negated comparison so that NaN is refused as well. 1e39 fits a double
            // but not a float, so it fails here instead of being converted.
            if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
            out = static_cast<float>(v);
            return true;
        };
        auto flag = [&](const char* k, bool& out) {
            if (!a.contains(k)) return true;
            if (!a[k].is_boolean()) return false;
            out = a[k].get<bool>();
            return true;
        };
        // Small whole numbers only: a wider value must not wrap into range.
        auto small = [&](const char* k, int lo, int hi, int& out) {
            if (!a.contains(k)) return true;
            const Json& v = a[k];
            // Unsigned values are compared as unsigned before the signed read, because one above
            // the int64 range would turn negative there. With hi = 4, 5 is refused, and so is 2.0,
            // which JSON holds as a floating-point number.
            if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) ||
                v.get<int64_t>() < lo || v.get<int64_t>() > hi)
                return false;
            out = static_cast<int>(v.get<int64_t>());
            return true;
        };
        if (!num("gravity", d.gravity)) return fail(i, "gravity", "a number within the float range");
        if (!num("sensitivity", d.sensitivity)) return fail(i, "sensitivity", "a number within the float range");
        if (!num("dead", d.dead)) return fail(i, "dead", "a number within the float range");
        if (!flag("snap", d.snap)) return fail(i, "snap", "true or false");
        if (!flag("invert", d.invert)) return fail(i, "invert", "true or false");
        if (!small("joy", 0, 4, d.pad)) return fail(i, "joy", "0 (any) to 4");
        // The limit depends on the type, so the type must be settled first. For pads it also keeps
        // PadAxisValue inside the axes array, which it indexes without a check.
        const int axisLimit = d.type == AxisDef::Type::Pad ? static_cast<int>(PadAxis::Count) - 1
                              : d.type == AxisDef::Type::Mouse ? 2 : 1 << 16;
        if (!small("axis", 0, axisLimit, d.axis))
            return fail(i, "axis", d.type == AxisDef::Type::Pad     ? "0..5 (left x, left y, right x, right y, left trigger, right trigger)"
                                   : d.type == AxisDef::Type::Mouse ? "0..2 (x, y, wheel)"
                                                                    : "a small axis number");
        defs.push_back(d);
    }
    // Only the axes and their index are replaced. Entries in buttons_ survive a reload; a name the
    // new map lacks finds no axis in BeginFrame and reads as released unless a virtual or script
    // button holds it.
    axes_.clear();
    byName_.clear();
    for (auto& d : defs) AddAxis(d);
    return true;
}

// Several definitions may share a name, for example keys and a stick for the same movement; the
// index keeps them all. The position is recorded before the push, while size() still equals the
// new element's index.
void Input::AddAxis(const AxisDef& def) {
    byName_[def.name.id()].push_back(axes_.size());
    axes_.push_back(def);
    // Creates the button entry, since BeginFrame updates just the names already in buttons_.
    buttons_[def.name.id()];
}

// Held as the map sees it: a key or button masked by HoldUntilReleased reads as up until it has
// been let go. BeginFrame must have refreshed keys_, frame_ and the masks before this is asked.
bool Input::BindingHeld(const InputBinding& b) const {
    switch (b.type) {
        case InputBinding::Type::None: return false;
        case InputBinding::Type::Key: return keys_[static_cast<size_t>(b.key)] && !keysHeldBack_[static_cast<size_t>(b.key)];
        case InputBinding::Type::PadButton:
            for (int p = 0; p < DeviceState::kPads; ++p) {
                if (b.pad != 0 && b.pad != p + 1) continue;
                const auto& pad = frame_.pads[static_cast<size_t>(p)];
                auto i = static_cast<size_t>(b.button);
                if (pad.connected && pad.buttons[i] && !padHeldBack_[static_cast<size_t>(p)][i]) return true;
            }
            return false;
    }
    return false;
}

// With several pads selected the strongest push wins, sign kept: 0.3 on one and -0.8 on another
// gives -0.8. No matching connected pad gives 0.
float Input::PadAxisValue(int padSel, int axis) const {
    float best = 0;
    for (int p = 0; p < DeviceState::kPads; ++p) {
        if (padSel != 0 && padSel != p + 1) continue;
        const auto& pad = frame_.pads[static_cast<size_t>(p)];
        if (!pad.connected) continue;
        float v = pad.axes[static_cast<size_t>(axis)];
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

bool Input::PadConnected(int pad) const {
    return pad >= 1 && pad <= DeviceState::kPads && frame_.pads[static_cast<size_t>(pad - 1)].connected;
}

void Input::Rumble(int pad, float low, float high, float seconds) {
    const float k = math::Clamp01(rumbleStrength);
    if (pad < 1 || pad > DeviceState::kPads || k <= 0 || seconds <= 0) return;
    DeviceState::Rumble& r = devices_.pads[static_cast<size_t>(pad - 1)].rumble;
    const float l = math::Clamp01(low) * k, h = math::Clamp01(high) * k;
    // While a request is pending, only a stronger one replaces it, duration included. If 0.4 is
    // waiting, another 0.4 is dropped.
    if (r.pending && std::max(l, h) <= std::max(r.low, r.high)) return;
    r = {l, h, seconds, true};
}

const DeviceState::Rumble& Input::PendingRumble(int pad) const {
    // Static, so the reference returned for a pad number out of range stays valid.
    static const DeviceState::Rumble kNone;
    if (pad < 1 || pad > DeviceState::kPads) return kNone;
    return devices_.pads[static_cast<size_t>(pad - 1)].rumble;
}

// Player numbers share the pads' range; one outside it is ignored here and reads as not in a match
// below.
void Input::SetPlayerInMatch(int player, bool inMatch) {
    if (player >= 1 && player <= DeviceState::kPads) inMatch_[static_cast<size_t>(player - 1)] = inMatch;
}

bool Input::PlayerInMatch(int player) const {
    return player >= 1 && player <= DeviceState::kPads && inMatch_[static_cast<size_t>(player - 1)];
}

// Reads the snapshot directly, without the HoldUntilReleased masks that BindingHeld applies.
bool Input::GetPadButton(int pad, PadButton b) const {
    for (int p = 0; p < DeviceState::kPads; ++p) {
        if (pad != 0 && pad != p + 1) continue;
        const auto& st = frame_.pads[static_cast<size_t>(p)];
        if (st.connected && st.buttons[static_cast<size_t>(b)]) return true;
    }
    return false;
}

// The edge is judged per pad: with pad 0, a fresh press on pad 2 counts even while pad 1 already
// holds the same button.
bool Input::GetPadButtonDown(int pad, PadButton b) const {
    for (int p = 0; p < DeviceState::kPads; ++p) {
        if (pad != 0 && pad != p + 1) continue;
        const auto& st = frame_.pads[static_cast<size_t>(p)];
        if (st.connected && st.buttons[static_cast<size_t>(b)] && !prevPads_[static_cast<size_t>(p)].buttons[static_cast<size_t>(b)])
            return true;
    }
    return false;
}

// Hands out one "back" per frame: the first caller to get true consumes it, and later callers see
// false whichever pad they ask for. This keeps one press from closing two nested menus. Escape
// counts for every pad. Storing the frame number means nothing has to be reset.
bool Input::TakeMenuBack(int pad) {
    if (backTakenFrame_ == frameNumber_) return false;
    if (!GetKeyDown(Key::Escape) && !GetPadButtonDown(pad, PadButton::B)) return false;
    backTakenFrame_ = frameNumber_;
    return true;
}

// Masks whatever is down now, so a press that closed a menu does not also act in the game.
// BeginFrame lifts each mask on release: a key held through frame 11 and let go in 12 counts again
// when pressed in 13.
void Input::HoldUntilReleased() {
    keysHeldBack_ = keys_;
    for (size_t p = 0; p < frame_.pads.size(); ++p) padHeldBack_[p] = frame_.pads[p].buttons;
    // Nothing held any more, as far as the named buttons tell; no release follows.
    for (auto& [id, st] : buttons_) st.held = st.prev = false;
}

// Records the device used last, from new presses and movement rather than from held keys. The
// checks run keyboard, mouse, pads, touch, and a later one overrides an earlier one in the same
// frame. With no activity the previous answer stays.
void Input::NoteDevice() {
    constexpr size_t kFirstMouse = static_cast<size_t>(Key::Mouse0);
    for (size_t i = 1; i < kFirstMouse; ++i)
        if (keys_[i] && !prevKeys_[i]) {
            lastDevice_ = InputDevice::Keyboard;
            break;
        }
    bool click = false;
    for (size_t i = kFirstMouse; i < keys_.size(); ++i) click = click || (keys_[i] && !prevKeys_[i]);
    if (click || frame_.mouseDelta != Vec2(0, 0) || frame_.scroll != 0) lastDevice_ = InputDevice::Mouse;
    // A push past half way, not a resting stick's drift.
    constexpr float kPush = 0.5f;
    for (size_t p = 0; p < frame_.pads.size(); ++p) {
        const auto& now = frame_.pads[p];
        const auto& before = prevPads_[p];
        if (!now.connected) continue;
        bool used = false;
        for (size_t b = 0; b < now.buttons.size(); ++b) used = used || (now.buttons[b] && !before.buttons[b]);
        // Counts the crossing, not the position: 0.4 to 0.6 is use, resting at 0.6 is not. A stick
        // held over therefore does not take the role back from the keyboard each frame.
        for (size_t a = 0; a < now.axes.size(); ++a)
            used = used || (std::fabs(now.axes[a]) > kPush && std::fabs(before.axes[a]) <= kPush);
        if (used) lastDevice_ = InputDevice::Gamepad;
    }
    for (const auto& t : frame_.touches)
        if (t.phase == 0) lastDevice_ = InputDevice::Touch;
}

// The order matters: save the previous state, copy the devices, apply the script, lift masks, then
// compute axes and buttons, which depend on all of that.
void Input::BeginFrame(int frame, float dt) {
    frameNumber_ = frame;
    // Must come before the copies below, or every comparison with the last frame would find no
    // change.
    prevKeys_ = keys_;
    prevPads_ = frame_.pads;
    frame_.keys = devices_.keys;
    frame_.pads = devices_.pads;
    frame_.mousePosition = devices_.mousePosition;
    frame_.mouseDelta = devices_.mouseDelta;
    frame_.scroll = devices_.scroll;
    frame_.touches.assign(devices_.touches.begin(), devices_.touches.end());
    frame_.screenSize = devices_.screenSize;
    // Motion and wheel are amounts, not states: cleared once copied, so the same movement is not
    // counted again next frame.
    devices_.mouseDelta = {0, 0};
    devices_.scroll = 0;

    if (script_) {
        for (const auto& e : script_->events()) {
            // Relies on events being sorted by frame. An event applies only in the frame it names,
            // and what it sets lasts until a later event changes it.
            if (e.frame > frame) break;
            if (e.frame != frame) continue;
            for (auto& [n, v] : e.axes) scriptAxes_[n.id()] = v;
            for (auto& [n, v] : e.buttons) scriptButtons_[n.id()] = v;
            for (auto& [k, v] : e.keys) scriptKeys_[static_cast<size_t>(k)] = v;
            if (e.mouse) {
                scriptMouse_ = *e.mouse;
                hasScriptMouse_ = true;
            }
            if (e.touches) scriptTouches_ = *e.touches;
        }
        // Finger i of the script is touch i: it begins, moves or rests, and ends the frame after it lifts.
        std::vector<Vec2> fingers;
        for (size_t i = 0; i < scriptTouches_.size(); ++i) {
            const Vec2 at(scriptTouches_[i].x, frame_.screenSize.y - 1.0f - scriptTouches_[i].y);
            // Phase 0 is a new finger, 1 a moved one, 2 a resting one; 3 below is a lifted one. In
            // a window 720 high, script y 0 becomes 719.
            int phase = i >= lastScriptTouches_.size() ? 0 : at != lastScriptTouches_[i] ? 1 : 2;
            frame_.touches.push_back({static_cast<int>(i), at, phase});
            fingers.push_back(at);
        }
        for (size_t i = scriptTouches_.size(); i < lastScriptTouches_.size(); ++i)
            frame_.touches.push_back({static_cast<int>(i), lastScriptTouches_[i], 3});
        lastScriptTouches_ = std::move(fingers);
        // A script can add key presses but cannot release a key that is really down.
        for (size_t i = 0; i < keys_.size(); ++i) frame_.keys[i] = frame_.keys[i] || scriptKeys_[i];
        if (hasScriptMouse_) {
            // Scripts count y from the top, as the window does; the frame counts from the bottom.
            const Vec2 at(scriptMouse_.x, frame_.screenSize.y - 1.0f - scriptMouse_.y);
            // Replaces the real mouse's motion with the distance from last frame's final position.
            // Once a script has set the mouse this runs every frame, so a resting script pointer
            // gives a zero delta.
            frame_.mouseDelta = at - lastMouse_;
            frame_.mousePosition = at;
            mousePresent_ = true;
        }
    }
    lastMouse_ = frame_.mousePosition;
    // Taken after the script is merged, so scripted keys pass through NoteDevice, the masks and
    // the bindings like real ones.
    keys_ = frame_.keys;
    NoteDevice();
    // A mask survives only while its key stays down. This has to precede the axes, which read the
    // masks through BindingHeld.
    for (size_t i = 0; i < keys_.size(); ++i) keysHeldBack_[i] = keysHeldBack_[i] && keys_[i];
    for (size_t p = 0; p < frame_.pads.size(); ++p)
        for (size_t b = 0; b < padHeldBack_[p].size(); ++b)
            padHeldBack_[p][b] = padHeldBack_[p][b] && frame_.pads[p].connected && frame_.pads[p].buttons[b];

    for (AxisDef& d : axes_) {
        float target = 0;
        switch (d.type) {
            case AxisDef::Type::Buttons: {
                bool pos = BindingHeld(d.positive) || BindingHeld(d.altPositive);
                bool neg = BindingHeld(d.negative) || BindingHeld(d.altNegative);
                // Opposite sides held together cancel to 0, and the value then falls back at the
                // gravity rate.
                target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
                if (d.invert) target = -target;
                d.raw = target;
                if (target != 0) {
                    // Snap drops the old direction before moving. From 0.9 towards -1 with
                    // sensitivity 3 and dt 0.1, the value becomes -0.3 instead of 0.6.
                    if (d.snap && d.value != 0 && (d.value > 0) != (target > 0)) d.value = 0;
                    d.value = MoveTowards(d.value, target, d.sensitivity * dt);
                } else {
                    d.value = MoveTowards(d.value, 0, d.gravity * dt);
                }
                break;
            }
            case AxisDef::Type::Mouse: {
                // The delta already covers the whole frame, so it is not scaled by dt, and the
                // result is not clamped to -1..1.
                float v = d.axis == 0 ? frame_.mouseDelta.x : d.axis == 1 ? frame_.mouseDelta.y : frame_.scroll;
                v *= d.sensitivity;
                if (d.invert) v = -v;
                d.raw = d.value = v;
                break;
            }
            case AxisDef::Type::Pad: {
                float v = PadAxisValue(d.pad, d.axis);
                // The dead zone cuts without rescaling: with dead 0.2, 0.19 becomes 0 and 0.21
                // stays 0.21. Sensitivity and the clamp affect value alone, so 0.6 at sensitivity
                // 2 gives value 1 and raw 0.6.
                if (std::fabs(v) < d.dead) v = 0;
                if (d.invert) v = -v;
                d.raw = v;
                d.value = v * d.sensitivity;
                if (d.value > 1) d.value = 1;
                if (d.value < -1) d.value = -1;
                break;
            }
        }
    }

    // A named button is held if any source holds it: a positive binding, a virtual button or a
    // script. Negative bindings do not count. Moving from one source to another without a gap
    // gives no new press.
    for (auto& [id, st] : buttons_) {
        st.prev = st.held;
        bool held = false;
        if (auto it = byName_.find(id); it != byName_.end())
            for (size_t idx : it->second) {
                const AxisDef& d = axes_[idx];
                if (d.type == AxisDef::Type::Buttons && (BindingHeld(d.positive) || BindingHeld(d.altPositive)))
                    held = true;
            }
        if (auto it = virtualButtons_.find(id); it != virtualButtons_.end() && it->second) held = true;
        if (auto it = scriptButtons_.find(id); it != scriptButtons_.end() && it->second) held = true;
        st.held = held;
    }
}

// A script value overrides everything, even when it is 0. Otherwise the largest magnitude among
// the map's axes and the virtual one wins; an unknown name gives 0.
float Input::GetAxis(Name name) const {
    if (auto it = scriptAxes_.find(name.id()); it != scriptAxes_.end()) return it->second;
    float best = 0;
    if (auto it = byName_.find(name.id()); it != byName_.end())
        for (size_t idx : it->second)
            if (std::fabs(axes_[idx].value) > std::fabs(best)) best = axes_[idx].value;
    if (auto it = virtualAxes_.find(name.id()); it != virtualAxes_.end() && std::fabs(it->second) > std::fabs(best))
        best = it->second;
    return best;
}

// Same choice as GetAxis but on the values before smoothing. Script and virtual values have no raw
// form and come back unchanged.
float Input::GetAxisRaw(Name name) const {
    if (auto it = scriptAxes_.find(name.id()); it != scriptAxes_.end()) return it->second;
    float best = 0;
    if (auto it = byName_.find(name.id()); it != byName_.end())
        for (size_t idx : it->second)
            if (std::fabs(axes_[idx].raw) > std::fabs(best)) best = axes_[idx].raw;
    if (auto it = virtualAxes_.find(name.id()); it != virtualAxes_.end() && std::fabs(it->second) > std::fabs(best))
        best = it->second;
    return best;
}

bool Input::HasAxis(Name name) const {
    return byName_.count(name.id()) || virtualAxes_.count(name.id()) || scriptAxes_.count(name.id());
}

bool Input::GetButton(Name name) const {
    auto it = buttons_.find(name.id());
    return it != buttons_.end() && it->second.held;
}

// True for the whole frame of the press, for every caller, because prev moves on in BeginFrame.
bool Input::GetButtonDown(Name name) const {
    auto it = buttons_.find(name.id());
    return it != buttons_.end() && it->second.held && !it->second.prev;
}

bool Input::GetButtonUp(Name name) const {
    auto it = buttons_.find(name.id());
    return it != buttons_.end() && !it->second.held && it->second.prev;
}

void Input::SetVirtualAxis(Name name, float value) { virtualAxes_[name.id()] = value; }

// Takes effect at the next BeginFrame, so a press and release between two frames goes unnoticed.
// The entry in buttons_ lets a name that no axis defines be tracked too.
void Input::SetVirtualButton(Name name, bool held) {
    virtualButtons_[name.id()] = held;
    buttons_[name.id()];
}

// Virtual axes vanish at once. Buttons are set to released instead, and the next BeginFrame turns
// that into a normal GetButtonUp unless another source still holds them.
void Input::ClearVirtual() {
    virtualAxes_.clear();
    for (auto& [id, v] : virtualButtons_) v = false;
}

}  // namespace rescate
