/*
 * Records a run's input as lines of JSON and plays it back. InputRecorder writes a head line with
 * the run's start, then a line for each frame whose input changed, then an end line with the frame
 * count and state hash. LoadRecording checks all of it before InputPlayer applies the changes to
 * the input devices frame by frame. Capture, CheckFrame and Apply share the one-letter field names
 * and array layouts, so a change to one needs the same change in the others.
 */
#include "Replay.h"

#include <cmath>

#include "platform/input/ScriptedInput.h"

namespace rescate {
namespace {
using Json = nlohmann::json;
// LoadRecording accepts this version alone, so raising it turns away older recordings.
constexpr int kVersion = 1;
constexpr size_t kPadAxes = static_cast<size_t>(PadAxis::Count);
constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
// The message in CheckFrame spells this number out; change both together.
constexpr size_t kMaxTouches = 64;

Json Pair(Vec2 v) { return Json::array({v.x, v.y}); }

// Compares in order, so the same touches listed differently count as a change. A change of phase
// counts too, even when the finger has not moved.
bool SameTouches(const std::vector<DeviceState::Touch>& a, const std::vector<DeviceState::Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].position != b[i].position || a[i].phase != b[i].phase) return false;
    return true;
}

bool SamePad(const DeviceState::Pad& a, const DeviceState::Pad& b) {
    return a.connected == b.connected && a.axes == b.axes && a.buttons == b.buttons;
}

// Pixels, wheel steps and axis values all sit far inside this; more is a damaged file.
bool Sane(const Json& j) { return j.is_number() && std::fabs(j.get<double>()) <= 1e7; }

bool IsPair(const Json& j) { return j.is_array() && j.size() == 2 && Sane(j[0]) && Sane(j[1]); }

// Call it only on values that passed IsPair; it does no checks of its own.
Vec2 ToVec2(const Json& j) { return {j[0].get<float>(), j[1].get<float>()}; }

// What a frame line may hold; checked once at load so playback can trust it.
bool CheckFrame(const Json& f, std::string& what) {
    for (auto& [k, v] : f.items()) {
        // LoadRecording has already checked the frame number.
        if (k == "f") continue;
        if (k == "k") {
            // The comma expression fills `what` and then returns false, so the text and the
            // failure travel together.
            if (!v.is_object()) return what = "\"k\": an object of key states", false;
            for (auto& [name, held] : v.items())
                if (KeyFromName(name) == Key::None || !held.is_boolean())
                    return what = "\"k\": key names with true or false (\"" + name + "\")", false;
        } else if (k == "m" || k == "d") {
            if (!IsPair(v)) return what = "\"" + k + "\": [x, y]", false;
        } else if (k == "z") {
            if (!IsPair(v) || v[0].get<double>() < 1 || v[1].get<double>() < 1 || v[0].get<double>() > 16384 ||
                v[1].get<double>() > 16384)
                return what = "\"z\": [width, height] in pixels, 1..16384", false;
        } else if (k == "s") {
            if (!Sane(v)) return what = "\"s\": a number", false;
        } else if (k == "mp") {
            if (!v.is_boolean()) return what = "\"mp\": true or false", false;
        } else if (k == "p") {
            if (!v.is_array()) return what = "\"p\": an array of pads", false;
            for (const Json& p : v) {
                // The order matters: type and size are tested before an element is read, because
                // get() throws on a wrong type. The pad number is used as an array index in Apply,
                // and button bits must stay below 1 << kPadButtons, so no bit stands for a button
                // that does not exist.
                if (!p.is_array() || p.size() != 4 || !p[0].is_number_integer() || p[0].get<int64_t>() < 0 ||
                    p[0].get<int64_t>() >= DeviceState::kPads || !p[1].is_boolean() || !p[2].is_array() ||
                    p[2].size() != kPadAxes || !p[3].is_number_unsigned() || p[3].get<uint64_t>() >= (1u << kPadButtons))
                    return what = "\"p\": [pad 0..3, connected, [" + std::to_string(kPadAxes) + " axes], button bits]", false;
                for (const Json& a : p[2])
                    if (!Sane(a)) return what = "\"p\": axis values", false;
            }
        } else if (k == "t") {
            if (!v.is_array() || v.size() > kMaxTouches) return what = "\"t\": an array of at most 64 touches", false;
            // Apply reads the id as an int, hence the 32-bit limits on a number that JSON may hold
            // as 64 bits.
            for (const Json& t : v)
                if (!t.is_array() || t.size() != 4 || !t[0].is_number_integer() || !IsPair(Json::array({t[1], t[2]})) ||
                    !t[3].is_number_integer() || t[3].get<int64_t>() < 0 || t[3].get<int64_t>() > 4 ||
                    t[0].get<int64_t>() < INT32_MIN || t[0].get<int64_t>() > INT32_MAX)
                    return what = "\"t\": [id, x, y, phase 0..4]", false;
        } else {
            return what = "a known field, not \"" + k + "\"", false;
        }
    }
    return true;
}
}  // namespace

// Writes only what each event sets, so an empty group leaves no key behind. Touches differ: an
// event whose list is present but empty still writes [], which keeps it apart from an event that
// says nothing about touches.
Json ScriptToJson(const ScriptedInput& script) {
    Json events = Json::array();
    for (const ScriptedInput::Event& e : script.events()) {
        Json j = {{"frame", e.frame}};
        if (!e.axes.empty()) {
            Json& a = j["axes"] = Json::object();
            for (auto& [n, v] : e.axes) a[n.str()] = v;
        }
        if (!e.buttons.empty()) {
            Json& b = j["buttons"] = Json::object();
            for (auto& [n, v] : e.buttons) b[n.str()] = v;
        }
        if (!e.keys.empty()) {
            Json& k = j["keys"] = Json::object();
            for (auto& [key, v] : e.keys) k[std::string(KeyName(key))] = v;
        }
        if (e.mouse) j["mouse"] = Pair(*e.mouse);
        if (e.touches) {
            Json& t = j["touches"] = Json::array();
            for (const Vec2& at : *e.touches) t.push_back(Pair(at));
        }
        events.push_back(std::move(j));
    }
    return {{"events", std::move(events)}};
}

// Replaces any file already at the path. The head line is flushed at once, so a failed write shows
// in the returned state of the stream.
bool InputRecorder::Open(const std::string& path, const RunStart& start, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording to " + path;
        return false;
    }
    path_ = path;
    Json head = {{"recording", "rescate"}, {"version", kVersion}, {"seed", start.seed}, {"scene", start.scene},
                 {"bot", start.bot},       {"bindings", start.bindings},              {"store", start.store},
                 {"script", start.script}};
    out_ << head.dump() << std::endl;
    // The first frame is written against an empty device state, as a fresh run starts from.
    last_ = DeviceState{};
    // Must match the state playback starts from, or the first difference would be left out of the
    // file.
    lastMousePresent_ = false;
    return out_.good();
}

// Writes only differences from the last captured frame. Call it once a frame with rising numbers,
// since LoadRecording refuses a frame that does not come after the one before. Without an open
// recording it does nothing.
void InputRecorder::Capture(int frame, const DeviceState& dev, bool mousePresent) {
    if (!out_.is_open()) return;
    // Starts as null and becomes an object with the first field stored; the test further down
    // relies on this to skip frames without changes.
    Json f;
    // A release is a change as well and is written as false; playback would otherwise hold the key
    // for the rest of the run.
    for (size_t i = 0; i < dev.keys.size(); ++i)
        if (dev.keys[i] != last_.keys[i]) f["k"][std::string(KeyName(static_cast<Key>(i)))] = dev.keys[i];
    if (dev.mousePosition != last_.mousePosition) f["m"] = Pair(dev.mousePosition);
    // Delta and wheel are per frame: written whenever they are not zero.
    if (dev.mouseDelta != Vec2(0, 0)) f["d"] = Pair(dev.mouseDelta);
    if (dev.scroll != 0) f["s"] = dev.scroll;
    if (dev.screenSize != last_.screenSize) f["z"] = Pair(dev.screenSize);
    if (mousePresent != lastMousePresent_) f["mp"] = mousePresent;
    for (int p = 0; p < DeviceState::kPads; ++p) {
        const DeviceState::Pad& pad = dev.pads[static_cast<size_t>(p)];
        if (SamePad(pad, last_.pads[static_cast<size_t>(p)])) continue;
        // Bit b stands for button b: buttons 0 and 3 held give 1 + 8 = 9.
        unsigned bits = 0;
        for (size_t b = 0; b < kPadButtons; ++b)
            if (pad.buttons[b]) bits |= 1u << b;
        f["p"].push_back(Json::array({p, pad.connected, pad.axes, bits}));
    }
    if (!SameTouches(dev.touches, last_.touches)) {
        // Made an array even when no touches are left, because playback needs the empty list to
        // clear the old ones.
        Json& t = f["t"] = Json::array();
        for (const DeviceState::Touch& touch : dev.touches)
            t.push_back(Json::array({touch.id, touch.position.x, touch.position.y, touch.phase}));
    }
    // Delta and scroll are not kept, as they are never compared with the frame before.
    last_.keys = dev.keys;
    last_.pads = dev.pads;
    last_.mousePosition = dev.mousePosition;
    last_.screenSize = dev.screenSize;
    last_.touches = dev.touches;
    lastMousePresent_ = mousePresent;
    if (f.is_null()) return;
    // Added after the null test; set any earlier, it would make each frame look changed and write
    // a line.
    f["f"] = frame;
    // Flushed at once, so a run that crashes still leaves the input that led there.
    out_ << f.dump() << std::endl;
}

// Returns true when nothing is being recorded, so it can be called at the end of any run.
// LoadRecording wants a hash of exactly 16 characters.
bool InputRecorder::Finish(int frames, const std::string& stateHash, std::string& error) {
    if (!out_.is_open()) return true;
    out_ << Json{{"end", true}, {"frames", frames}, {"stateHash", stateHash}}.dump() << "\n";
    out_.close();
    // A stream keeps its failed state, so a write that failed during the run is reported here too,
    // not just a failing close.
    if (out_.fail()) {
        error = "cannot finish the recording " + path_;
        return false;
    }
    return true;
}

// Reads the file line by line and fills `out` as it goes, so after a failure `out` may hold part
// of a recording. Messages name the line and what was expected there.
bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the recording";
        return false;
    }
    int lineNo = 0;
    auto fail = [&](const std::string& expected) {
        error = path + ": line " + std::to_string(lineNo) + ": expected " + expected;
        return false;
    };
    std::string line;
    bool ended = false;
    // Starts below zero so that frame 0 passes the "after the one before" test.
    int lastFrame = -1;
    while (std::getline(in, line)) {
        // Blank lines are counted too, which keeps the number in a message equal to the one an
        // editor shows.
        ++lineNo;
        if (line.empty()) continue;
        if (ended) return fail("nothing after the end line");
        Json j;
        try {
            j = Json::parse(line);
        } catch (const Json::exception& e) {
            return fail(std::string("a JSON document (") + e.what() + ")");
        }
        if (!j.is_object()) return fail("a JSON object");
        if (lineNo == 1) {
            // value() gives null for a missing key, so absent and wrongly typed fields fail the
            // same test.
            if (j.value("recording", Json()) != "rescate") return fail("a rescate recording's first line");
            if (j.value("version", Json()) != kVersion) return fail("version " + std::to_string(kVersion));
            const Json& seed = j.value("seed", Json());
            if (!seed.is_number_unsigned()) return fail("\"seed\": a whole number >= 0");
            if (!j.value("scene", Json()).is_string()) return fail("\"scene\": a scene name");
            if (!j.value("bot", Json()).is_boolean()) return fail("\"bot\": true or false");
            if (!j.value("bindings", Json()).is_object()) return fail("\"bindings\": an object");
            const Json& store = j.value("store", Json());
            if (!store.is_object()) return fail("\"store\": an object of saved keys");
            for (auto& [k, v] : store.items())
                if (!v.is_number_integer()) return fail("\"store\": whole numbers (\"" + k + "\")");
            const Json& script = j.value("script", Json());
            // A missing script reads as null and passes, meaning the run had none.
            if (!script.is_null() && !script.is_object()) return fail("\"script\": an input script or null");
            out.start.seed = seed.get<uint64_t>();
            out.start.scene = j["scene"].get<std::string>();
            out.start.bot = j["bot"].get<bool>();
            out.start.bindings = j["bindings"];
            out.start.store = store;
            out.start.script = script;
            continue;
        }
        if (j.contains("end")) {
            const Json& frames = j.value("frames", Json());
            const Json& hash = j.value("stateHash", Json());
            // The limit keeps the count within an int for the get below; it is also the highest
            // that --frames takes.
            if (!frames.is_number_unsigned() || frames.get<uint64_t>() > 100000000u)
                return fail("\"frames\": the number of frames run");
            if (!hash.is_string() || hash.get<std::string>().size() != 16) return fail("\"stateHash\": 16 hex digits");
            out.frameCount = frames.get<int>();
            out.stateHash = hash.get<std::string>();
            // Frames count from 0, so a run of 10 frames ends with frame 9; a line for frame 10
            // contradicts the count.
            if (lastFrame >= out.frameCount) return fail("an end after the last recorded frame");
            ended = true;
            continue;
        }
        const Json& f = j.value("f", Json());
        // Type and range come first, so get<int>() runs only on a number that fits.
        if (!f.is_number_unsigned() || f.get<uint64_t>() > 100000000u || f.get<int>() <= lastFrame)
            return fail("\"f\": a frame number after the one before");
        std::string what;
        if (!CheckFrame(j, what)) return fail(what);
        lastFrame = f.get<int>();
        out.frames.emplace_back(lastFrame, std::move(j));
    }
    if (lineNo == 0) return fail("a rescate recording's first line");
    if (!ended) {
        // Points to the line after the last one, where the end was expected. A run that crashed
        // leaves such a file.
        lineNo = lineNo + 1;
        return fail("an end line with the state hash (the recorded run did not finish)");
    }
    return true;
}

// Call it with rising frame numbers: next_ only moves forward, and lines for frames already passed
// are skipped, not applied.
void InputPlayer::Apply(int frame, Input& input) {
    DeviceState& dev = input.devices();
    // Movement and wheel belong to a single frame, so they are cleared even when this frame has no
    // line. Without that, one wheel step would repeat until the next line.
    dev.mouseDelta = {0, 0};
    dev.scroll = 0;
    while (next_ < rec_.frames.size() && rec_.frames[next_].first < frame) ++next_;
    // No line means nothing changed, so keys, pads and touches keep their state. A key set true at
    // frame 10 and false at frame 25 is held through frames 10 to 24.
    if (next_ >= rec_.frames.size() || rec_.frames[next_].first != frame) return;
    const Json& f = rec_.frames[next_++].second;
    // The names were checked at load, so none gives Key::None here.
    if (auto it = f.find("k"); it != f.end())
        for (auto& [name, held] : it->items()) dev.keys[static_cast<size_t>(KeyFromName(name))] = held.get<bool>();
    if (auto it = f.find("m"); it != f.end()) dev.mousePosition = ToVec2(*it);
    if (auto it = f.find("d"); it != f.end()) dev.mouseDelta = ToVec2(*it);
    if (auto it = f.find("s"); it != f.end()) dev.scroll = it->get<float>();
    if (auto it = f.find("z"); it != f.end()) dev.screenSize = ToVec2(*it);
    if (auto it = f.find("mp"); it != f.end()) input.SetMousePresent(it->get<bool>());
    if (auto it = f.find("p"); it != f.end())
        for (const Json& p : *it) {
            DeviceState::Pad& pad = dev.pads[p[0].get<size_t>()];
            pad.connected = p[1].get<bool>();
            for (size_t a = 0; a < kPadAxes; ++a) pad.axes[a] = p[2][a].get<float>();
            // Undoes the packing in Capture: 9 sets buttons 0 and 3 and releases the rest.
            unsigned bits = p[3].get<unsigned>();
            for (size_t b = 0; b < kPadButtons; ++b) pad.buttons[b] = (bits >> b) & 1u;
        }
    if (auto it = f.find("t"); it != f.end()) {
        // The line holds the full list of touches, not a difference, so the old ones go first.
        dev.touches.clear();
        for (const Json& t : *it)
            dev.touches.push_back({t[0].get<int>(), {t[1].get<float>(), t[2].get<float>()}, t[3].get<int>()});
    }
}

}  // namespace rescate
