// Animator controller files, in short (assets/animation/README.md has the whole format):
//   { "type": "AnimatorController",
//     "parameters": { "Speed": "float", "Armed": {"bool": true}, "Jump": "trigger", "MeleeType": "int" },
//     "clips": { "Wave": { clip keys } },                      (optional, for reuse and clip players)
//     "layers": [ { "name": "Base", "weight": 1, "ik": true, "default": "Idle",
//                   "states": { "Idle": { "length": 1, "loop": true, ...clip keys,
//                                         "speed": 1, "speedParam": "AnimSpeed",
//                                         "transitions": [ {"to": "Run", "when": ["Speed > 0.1"], "duration": 0.2} ] },
//                               "Wave": { "clip": "Wave" } },
//                   "any": [ {"to": "Hit", "when": ["Hit"]} ] } ] }
//   clip keys: "length" (s), "loop", "events": [{"time": 0.5, "call": "FootStep", "string": "Rifle"}]
//   (or "int"/"float"/"object": "./Hand"), "rootMotion": {"velocity": [x,y,z], "turn": deg/s},
//   "bones": { "Hips": {"position": [0,1,0], "rotation": [[0, [0,0,0]], [0.5, [10,0,0]]]} }.
#include "platform/animation/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "platform/core/Reflect.h"

namespace rescate {

// Turns an animator controller's JSON into typed parameters, clips, layers and bone names. The
// reflected fields first keep three top-level blocks as raw JSON; OnLoaded joins them into one
// document and hands it to Load, which runs a Parser over it. The Parser writes straight into the
// controller in a fixed order: parameters, named clips, layers with their states, then the links
// between them. Names become vector indices on the way, so each list must be filled before
// something that refers to it is read. Bad data ends the load with a LoadError instead of a
// default value.
template <>
struct FieldTraits<AnimatorSource> {
    static constexpr const char* kName = "animator block";
    static void Load(AnimatorSource& out, const Json& v, LoadContext&) { out.json = std::make_shared<const Json>(v); }
    // A block that was never set is written as JSON null, which OnLoaded treats the same as an
    // absent block.
    static void Save(const AnimatorSource& s, Json& out) { out = s.json ? *s.json : Json(); }
};

// The file's keys map to the raw source copies, not to the parsed vectors, because the blocks
// refer to each other and can only be resolved once all three are present.
RESCATE_REFLECT(AnimatorController) {
    using C = AnimatorController;
    r.field("parameters", &C::sourceParameters).field("clips", &C::sourceClips).field("layers", &C::sourceLayers).field("comment", &C::comment);
}

namespace {

// Reads one controller file; every failure names the file, where (layer and state) and the field.
class Parser {
public:
    Parser(AnimatorController& c, const std::string& file) : c_(c), file_(file) {}

    // Joins file, where_ and field, leaving out the empty ones, for example "a.json: layer 'Base':
    // state 'Idle': field 'length': expected ...". Being noreturn, it lets callers use the checked
    // value right after the test and lets Rotation end without a return.
    [[noreturn]] void Fail(const std::string& field, const std::string& expected) const {
        std::string msg = file_;
        if (!where_.empty()) msg += ": " + where_;
        if (!field.empty()) msg += ": field '" + field + "'";
        throw LoadError(msg + ": expected " + expected);
    }

    void Run(const Json& doc) {
        if (!doc.is_object()) Fail("", "a controller object");
        // Unknown keys are rejected before anything is cleared, so a misspelt block name is
        // reported and not silently ignored.
        for (auto& [key, v] : doc.items())
            if (key != "type" && key != "parameters" && key != "clips" && key != "layers" && key != "comment")
                Fail(key, "one of type, parameters, clips, layers");
        // Parsing appends to these vectors, and stored indices count from their start, so a
        // repeated Load has to begin with all four empty.
        c_.parameters.clear();
        c_.layers.clear();
        c_.clips.clear();
        c_.bones.clear();
        if (doc.contains("parameters")) Parameters(doc["parameters"]);
        if (doc.contains("clips")) {
            const Json& clips = doc["clips"];
            if (!clips.is_object()) Fail("clips", "an object of clip name: {clip}, got " + detail::JsonKind(clips));
            for (auto& [name, body] : clips.items()) {
                where_ = "clip '" + name + "'";
                if (!body.is_object()) Fail("", "a clip object, got " + detail::JsonKind(body));
                for (auto& [key, v] : body.items())
                    if (!IsClipKey(key)) Fail(key, "one of length, loop, events, rootMotion, bones");
                c_.clips.push_back(Clip(name, body));
            }
            // Marks where the named clips end. States append their own clips behind this point:
            // with two named clips, the first state that has its own keys gets clip index 2.
            namedClips_ = c_.clips.size();
            where_.clear();
        }
        if (!doc.contains("layers")) Fail("layers", "an array of layers");
        const Json& layers = doc["layers"];
        if (!layers.is_array() || layers.empty())
            Fail("layers", "a non-empty array of layers, got " + detail::JsonKind(layers));
        // The first pass creates each layer with all its states. Layer pushes exactly one entry or
        // throws, so c_.layers[i] matches layers[i] in the second pass.
        for (size_t i = 0; i < layers.size(); ++i) Layer(layers[i], i);
        // Second pass: names that point at other parts of the file.
        for (size_t i = 0; i < layers.size(); ++i) Links(layers[i], c_.layers[i]);
    }

private:
    // Shared by the named clips and the states, since a state may carry its clip's keys directly
    // in its own object.
    static bool IsClipKey(const std::string& k) {
        return k == "length" || k == "loop" || k == "events" || k == "rootMotion" || k == "bones" || k == "comment";
    }

    float Number(const Json& v, const std::string& field) const {
        if (!v.is_number()) Fail(field, "a number, got " + detail::JsonKind(v));
        double d = v.get<double>();
        // The negated comparison also catches NaN, which fails every ordering test. The check has
        // to come before the cast: 1e39 is a valid double but lies beyond the largest float, about
        // 3.4e38.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            Fail(field, "a number within the float range, got " + v.dump());
        return static_cast<float>(d);
    }
    int Integer(const Json& v, const std::string& field) const {
        auto n = detail::ReadInteger(v);
        if (!n) Fail(field, "an integer, got " + detail::JsonKind(v));
        // The range is checked before narrowing; 3000000000, for example, is above the int maximum
        // of 2147483647 and is refused instead of wrapping.
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            Fail(field, "an integer within the int range, got " + v.dump());
        return static_cast<int>(*n);
    }
    bool Bool(const Json& v, const std::string& field) const {
        if (!v.is_boolean()) Fail(field, "true or false, got " + detail::JsonKind(v));
        return v.get<bool>();
    }
    std::string Text(const Json& v, const std::string& field) const {
        if (!v.is_string() || v.get<std::string>().empty()) Fail(field, "a non-empty text, got " + detail::JsonKind(v));
        return v.get<std::string>();
    }
    Vec3 Vector(const Json& v, const std::string& field) const {
        if (!v.is_array() || v.size() != 3) Fail(field, "a 3-vector [x, y, z], got " + detail::JsonKind(v));
        return {Number(v[0], field), Number(v[1], field), Number(v[2], field)};
    }
    // The element count selects the form: three numbers are Euler angles in degrees, four are a
    // quaternion.
    Quat Rotation(const Json& v, const std::string& field) const {
        if (v.is_array() && v.size() == 3) return math::Euler(Vector(v, field));
        if (v.is_array() && v.size() == 4) {
            // The file stores w last while the constructor is given it first, so [0, 0, 0, 1]
            // becomes the identity rotation.
            Quat q(Number(v[3], field), Number(v[0], field), Number(v[1], field), Number(v[2], field));
            // A quaternion of almost zero length has no direction, and normalising it would divide
            // by nearly zero. Other lengths are accepted and scaled, so [0, 0, 0, 2] also gives
            // the identity.
            if (glm::length(q) < 1e-6f) Fail(field, "a non-zero quaternion");
            return glm::normalize(q);
        }
        Fail(field, "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " + detail::JsonKind(v));
    }

    // Accepts a bare type name or an object with exactly one entry whose key is the type and whose
    // value is the initial value. "Jump": "trigger" leaves defaultBool false, while "Armed":
    // {"bool": true} sets it. The position in c_.parameters is what conditions and speedParam
    // later store.
    void Parameters(const Json& p) {
        if (!p.is_object()) Fail("parameters", "an object of name: type, got " + detail::JsonKind(p));
        for (auto& [name, v] : p.items()) {
            std::string field = "parameters." + name;
            AnimParameter par;
            par.name = name;
            par.id = Name(name);
            std::string type;
            const Json* init = nullptr;
            if (v.is_string()) {
                type = v.get<std::string>();
            } else if (v.is_object() && v.size() == 1) {
                type = v.begin().key();
                init = &v.begin().value();
            } else {
                Fail(field, "\"float\", \"int\", \"bool\", \"trigger\" or {\"float\": initial value}, got " +
                                detail::JsonKind(v));
            }
            if (type == "float") {
                par.type = AnimParamType::Float;
                if (init) par.defaultFloat = Number(*init, field);
            } else if (type == "int") {
                par.type = AnimParamType::Int;
                if (init) par.defaultInt = Integer(*init, field);
            } else if (type == "bool" || type == "trigger") {
                par.type = type == "bool" ? AnimParamType::Bool : AnimParamType::Trigger;
                if (init) par.defaultBool = Bool(*init, field);
            } else {
                Fail(field, "a parameter type float, int, bool or trigger, got \"" + type + "\"");
            }
            c_.parameters.push_back(std::move(par));
        }
    }

    // Returns the bone's index in the list shared by the whole controller, adding the name on
    // first use. If "Hips" gets 0 and "Spine" gets 1, a later clip that animates "Hips" gets 0
    // again, so tracks of different clips agree on the index.
    int Bone(const std::string& name) {
        for (size_t i = 0; i < c_.bones.size(); ++i)
            if (c_.bones[i] == name) return static_cast<int>(i);
        c_.bones.push_back(name);
        return static_cast<int>(c_.bones.size() - 1);
    }

    // Reads one channel of a bone track. The caller's read function converts a single value and
    // receives the field path for its error messages, so positions and rotations share the same
    // time checks.
    template <class T, class Read>
    std::vector<AnimKey<T>> Keys(const Json& v, const std::string& field, float length, Read read) {
        std::vector<AnimKey<T>> keys;
        // A plain value is a pose held for the whole clip.
        if (v.is_array() && !v.empty() && v[0].is_number()) {
            keys.push_back({0, read(v, field)});
            return keys;
        }
        if (!v.is_array() || v.empty()) Fail(field, "a value or keys [[time, value], ...], got " + detail::JsonKind(v));
        for (size_t i = 0; i < v.size(); ++i) {
            std::string f = field + "[" + std::to_string(i) + "]";
            const Json& k = v[i];
            if (!k.is_array() || k.size() != 2) Fail(f, "a key [time, value], got " + detail::JsonKind(k));
            float t = Number(k[0], f);
            // Both ends are allowed: in a clip of 1 s, keys at 0 and at 1 pass and a key at 1.2
            // fails.
            if (t < 0 || t > length) Fail(f, "a key time within the clip's " + Seconds(length) + ", got " + Seconds(t));
            // Only a step back in time is refused. Two keys at the same time pass and keep their
            // file order.
            if (!keys.empty() && t < keys.back().time) Fail(f, "key times in increasing order");
            keys.push_back({t, read(k[1], f)});
        }
        return keys;
    }

    static std::string Seconds(float s) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
        return buf;
    }

    // Builds a clip from the clip keys of body and ignores other keys, because a state's whole
    // object is passed here too. Callers check for unknown keys beforehand. Bone names are
    // registered in c_.bones as a side effect.
    AnimClip Clip(const std::string& name, const Json& body) {
        AnimClip clip;
        clip.name = name;
        clip.id = Name(name);
        // The length must be settled before events and bones are read, as their times are checked
        // against it. Without the key, the default of AnimClip goes through the same test below.
        if (body.contains("length")) clip.length = Number(body["length"], "length");
        if (!(clip.length > 0) || !std::isfinite(clip.length))
            Fail("length", "a clip length above 0 seconds, got " + Seconds(clip.length));
        if (body.contains("loop")) clip.loop = Bool(body["loop"], "loop");
        if (body.contains("rootMotion")) {
            const Json& rm = body["rootMotion"];
            if (!rm.is_object()) Fail("rootMotion", "{\"velocity\": [x, y, z], \"turn\": degrees per second}");
            for (auto& [key, v] : rm.items()) {
                if (key == "velocity") clip.rootVelocity = Vector(v, "rootMotion.velocity");
                else if (key == "turn") clip.rootTurn = Number(v, "rootMotion.turn");
                else Fail("rootMotion." + key, "velocity or turn");
            }
        }
        if (body.contains("events")) {
            const Json& ev = body["events"];
            if (!ev.is_array()) Fail("events", "an array of events, got " + detail::JsonKind(ev));
            for (size_t i = 0; i < ev.size(); ++i) clip.events.push_back(Event(ev[i], "events[" + std::to_string(i) + "]", clip.length));
            // Events may be written in any order in the file. The stable sort puts them in time
            // order and keeps events with equal times in the order they were written.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
        if (body.contains("bones")) {
            const Json& bones = body["bones"];
            if (!bones.is_object()) Fail("bones", "an object of bone name: {position, rotation}, got " + detail::JsonKind(bones));
            for (auto& [bone, channels] : bones.items()) {
                std::string field = "bones." + bone;
                if (!channels.is_object()) Fail(field, "{\"position\": ..., \"rotation\": ...}, got " + detail::JsonKind(channels));
                // A channel that is not listed leaves its key vector empty, so a bone with only
                // "rotation" has no position keys.
                BoneTrack track;
                track.bone = Bone(bone);
                for (auto& [ch, v] : channels.items()) {
                    if (ch == "position")
                        track.position = Keys<Vec3>(v, field + ".position", clip.length,
                                                    [this](const Json& j, const std::string& f) { return Vector(j, f); });
                    else if (ch == "rotation")
                        track.rotation = Keys<Quat>(v, field + ".rotation", clip.length,
                                                    [this](const Json& j, const std::string& f) { return Rotation(j, f); });
                    else
                        Fail(field + "." + ch, "position or rotation");
                }
                clip.tracks.push_back(std::move(track));
            }
        }
        return clip;
    }

    // Reads one event; length is the clip's length, and an event exactly at 0 or at the end is
    // allowed. The event carries at most one argument, and kind records which one was given.
    AnimEvent Event(const Json& e, const std::string& field, float length) const {
        if (!e.is_object()) Fail(field, "an event {\"time\": s, \"call\": \"Method\"}, got " + detail::JsonKind(e));
        AnimEvent ev;
        if (!e.contains("time")) Fail(field + ".time", "the event's time in seconds");
        if (!e.contains("call")) Fail(field + ".call", "the name of the method to call");
        // Counts the argument keys, since each of them sets kind: with both "int" and "string"
        // present, the later one would otherwise replace the first without notice.
        int args = 0;
        for (auto& [key, v] : e.items()) {
            std::string f = field + "." + key;
            if (key == "time") {
                ev.time = Number(v, f);
                if (ev.time < 0 || ev.time > length)
                    Fail(f, "a time within the clip's " + Seconds(length) + ", got " + Seconds(ev.time));
            } else if (key == "call") {
                ev.function = Name(Text(v, f));
            } else if (key == "int") {
                ev.intValue = Integer(v, f);
                ev.kind = AnimEvent::Kind::Int;
                ++args;
            } else if (key == "float") {
                ev.kind = AnimEvent::Kind::Float;
                ev.floatValue = Number(v, f);
                ++args;
            } else if (key == "string") {
                if (!v.is_string()) Fail(f, "a text, got " + detail::JsonKind(v));
                ev.kind = AnimEvent::Kind::String;
                ev.text = v.get<std::string>();
                ++args;
            } else if (key == "object") {
                if (!v.is_string()) Fail(f, "the path of an object below the animated one, got " + detail::JsonKind(v));
                ev.text = v.get<std::string>();
                // An object path shares the text field with string arguments and is told apart by
                // kind. A path containing ".." is refused, so "./Hand" passes and "../Hand" does
                // not.
                if (ev.text.find("..") != std::string::npos) Fail(f, "a path below the animated object, got \"" + ev.text + "\"");
                ev.kind = AnimEvent::Kind::Object;
                ++args;
            } else if (key != "comment") {
                Fail(f, "one of time, call, int, float, string, object");
            }
        }
        if (args > 1) Fail(field, "at most one argument (int, float, string or object)");
        return ev;
    }

    void Layer(const Json& l, size_t index) {
        std::string lf = "layers[" + std::to_string(index) + "]";
        // where_ still holds the previous layer's place. Until this layer's name is known, errors
        // identify it by index, such as layers[1].
        where_.clear();
        if (!l.is_object()) Fail(lf, "a layer object, got " + detail::JsonKind(l));
        AnimLayer layer;
        layer.name = l.contains("name") ? Text(l["name"], lf + ".name") : "";
        if (layer.name.empty()) Fail(lf + ".name", "the layer's name");
        layer.id = Name(layer.name);
        // FindLayer returns the first match, so a second layer with the same name could never be
        // found by name.
        for (auto& other : c_.layers)
            if (other.id == layer.id) Fail(lf + ".name", "a layer name used once, got \"" + layer.name + "\" twice");
        where_ = "layer '" + layer.name + "'";
        // Only the first layer has the IK pass on by default. This is set before the keys are read
        // so that an explicit "ik" can override it in either direction.
        layer.ikPass = index == 0;
        for (auto& [key, v] : l.items()) {
            if (key == "weight") {
                layer.weight = Number(v, key);
                if (layer.weight < 0 || layer.weight > 1) Fail(key, "a weight from 0 to 1");
            } else if (key == "ik") {
                layer.ikPass = Bool(v, key);
            } else if (key != "name" && key != "default" && key != "states" && key != "any" && key != "comment") {
                Fail(key, "one of name, weight, ik, default, states, any");
            }
        }
        if (!l.contains("states") || !l["states"].is_object() || l["states"].empty())
            Fail("states", "an object of state name: {state}");
        // The JSON library visits object members in key order, not in file order, so state indices
        // follow the sorted names: "Run" comes before "Walk" however the file lists them.
        for (auto& [name, body] : l["states"].items()) {
            where_ = "layer '" + layer.name + "': state '" + name + "'";
            if (!body.is_object()) Fail("", "a state object, got " + detail::JsonKind(body));
            AnimState st;
            st.name = name;
            st.id = Name(name);
            bool ownClip = false;
            for (auto& [key, v] : body.items()) {
                // A "comment" does not count as a clip key but must not clear the flag either.
                // With "bones" visited before "comment", ownClip stays true; with only "clip" and
                // "comment", it stays false.
                if (IsClipKey(key)) ownClip = key != "comment" || ownClip;
                else if (key == "speed") st.speed = Number(v, key);
                else if (key != "clip" && key != "speedParam" && key != "transitions")
                    Fail(key, "one of clip, length, loop, events, rootMotion, bones, speed, speedParam, transitions");
            }
            if (st.speed < 0) Fail("speed", "a playback speed of 0 or more");
            if (body.contains("clip")) {
                if (ownClip) Fail("clip", "either a named clip or the clip's own keys, not both");
                std::string clip = Text(body["clip"], "clip");
                // The search stops at namedClips_, so a state can refer to an entry of "clips" but
                // not to the clip another state defines for itself.
                for (size_t i = 0; i < namedClips_; ++i)
                    if (c_.clips[i].name == clip) st.clip = static_cast<int>(i);
                if (st.clip < 0) Fail("clip", "the name of a clip in \"clips\", got \"" + clip + "\"");
            } else {
                // The clip takes the state's name, which is how FindClip can find it by that name.
                // A state without any clip keys still gets a clip, made of the defaults.
                c_.clips.push_back(Clip(name, body));
                st.clip = static_cast<int>(c_.clips.size() - 1);
            }
            layer.states.push_back(std::move(st));
        }
        where_ = "layer '" + layer.name + "'";
        if (l.contains("default")) {
            std::string def = Text(l["default"], "default");
            layer.defaultState = layer.FindState(Name(def));
            if (layer.defaultState < 0) Fail("default", "the name of a state of this layer, got \"" + def + "\"");
        } else if (layer.states.size() > 1) {
            // With several states the default must be named, because the order they were written
            // in is lost. A single state needs no key, as defaultState is already 0.
            Fail("default", "the name of the state the layer starts in");
        }
        c_.layers.push_back(std::move(layer));
    }

    // Fills in what refers to parameters and to states of the same layer. It runs after all layers
    // are built, so a transition may lead to a state that comes later in the list.
    void Links(const Json& l, AnimLayer& layer) {
        for (auto& [name, body] : l["states"].items()) {
            where_ = "layer '" + layer.name + "': state '" + name + "'";
            // The lookup cannot fail here: Layer created a state for each key of this same object.
            AnimState& st = layer.states[static_cast<size_t>(layer.FindState(Name(name)))];
            if (body.contains("speedParam")) {
                std::string p = Text(body["speedParam"], "speedParam");
                st.speedParam = c_.FindParameter(Name(p));
                // The index is tested first, so the vector is never read at -1. Int parameters are
                // refused as well as unknown names.
                if (st.speedParam < 0 || c_.parameters[static_cast<size_t>(st.speedParam)].type != AnimParamType::Float)
                    Fail("speedParam", "the name of a float parameter, got \"" + p + "\"");
            }
            if (body.contains("transitions")) st.transitions = Transitions(body["transitions"], "transitions", layer, false);
        }
        where_ = "layer '" + layer.name + "'";
        if (l.contains("any")) layer.anyState = Transitions(l["any"], "any", layer, true);
    }

    // Reads both a state's own transitions and the layer's "any" list, keeping their order, which
    // is the order they are tried in. The any flag decides which keys are allowed: "self" only
    // with it, "exitTime" only without it.
    std::vector<AnimTransition> Transitions(const Json& list, const std::string& field, const AnimLayer& layer, bool any) {
        if (!list.is_array()) Fail(field, "an array of transitions, got " + detail::JsonKind(list));
        std::vector<AnimTransition> out;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string f = field + "[" + std::to_string(i) + "]";
            const Json& t = list[i];
            if (!t.is_object()) Fail(f, "a transition {\"to\": state, \"when\": [conditions]}, got " + detail::JsonKind(t));
            AnimTransition tr;
            if (!t.contains("to")) Fail(f + ".to", "the name of the state to go to");
            for (auto& [key, v] : t.items()) {
                std::string kf = f + "." + key;
                if (key == "to") {
                    std::string to = Text(v, kf);
                    tr.to = layer.FindState(Name(to));
                    if (tr.to < 0) Fail(kf, "the name of a state of layer '" + layer.name + "', got \"" + to + "\"");
                } else if (key == "when") {
                    if (v.is_string()) {
                        tr.conditions.push_back(Condition(v.get<std::string>(), kf));
                    } else if (v.is_array()) {
                        for (size_t k = 0; k < v.size(); ++k) {
                            std::string cf = kf + "[" + std::to_string(k) + "]";
                            if (!v[k].is_string()) Fail(cf, "a condition text, got " + detail::JsonKind(v[k]));
                            tr.conditions.push_back(Condition(v[k].get<std::string>(), cf));
                        }
                    } else {
                        Fail(kf, "a condition text or an array of them, got " + detail::JsonKind(v));
                    }
                } else if (key == "exitTime") {
                    tr.hasExitTime = true;
                    tr.exitTime = Number(v, kf);
                    if (tr.exitTime < 0) Fail(kf, "a normalised exit time of 0 or more");
                } else if (key == "duration") {
                    tr.duration = Number(v, kf);
                    if (tr.duration < 0) Fail(kf, "a blend duration of 0 seconds or more");
                } else if (key == "self" && any) {
                    tr.toSelf = Bool(v, kf);
                } else if (key != "comment") {
                    Fail(kf, any ? "one of to, when, duration, self" : "one of to, when, exitTime, duration");
                }
            }
            // An exit time is measured on the source state, and an any-state transition has no
            // fixed one. The shared loop above accepts the key, so it is refused here.
            if (any && tr.hasExitTime) Fail(f + ".exitTime", "no exit time on a transition from any state");
            // Without either there would be nothing to wait for. An empty "when" array counts as
            // no conditions, while an exit time of 0 is enough on its own.
            if (!tr.hasExitTime && tr.conditions.empty())
                Fail(f + ".when", "conditions or an exit time (a transition needs one or the other)");
            out.push_back(std::move(tr));
        }
        return out;
    }

    // Parses one condition text: "Speed > 0.1" gives the parameter's index, Greater and 0.1, while
    // "!Armed" gives IfNot without a threshold. The parameter's type then decides which forms are
    // legal.
    AnimCondition Condition(const std::string& textIn, const std::string& field) const {
        auto trim = [](std::string s) {
            while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
            size_t i = 0;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            return s.substr(i);
        };
        std::string text = trim(textIn);
        AnimCondition c;
        std::string name = text;
        std::string op;
        std::string value;
        for (const char* o : {"==", "!=", ">", "<"}) {
            size_t at = text.find(o);
            // An operator at position 0 has no name before it, so it is not split off; the whole
            // text then fails as an unknown parameter.
            if (at != std::string::npos && at > 0) {
                op = o;
                name = trim(text.substr(0, at));
                value = trim(text.substr(at + std::string(o).size()));
                break;
            }
        }
        bool negate = op.empty() && !name.empty() && name[0] == '!';
        // Trimming again after the '!' makes "! Armed" equal to "!Armed".
        if (negate) name = trim(name.substr(1));
        c.param = c_.FindParameter(Name::Find(name));
        if (name.empty() || c.param < 0) Fail(field, "a condition on a declared parameter, got unknown parameter \"" + name + "\"");
        AnimParamType type = c_.parameters[static_cast<size_t>(c.param)].type;
        if (op.empty()) {
            if (type == AnimParamType::Trigger && negate) Fail(field, "a trigger condition without '!', got \"" + text + "\"");
            if (type != AnimParamType::Bool && type != AnimParamType::Trigger)
                Fail(field, "a comparison such as \"" + name + " > 0.5\" for a number parameter, got \"" + text + "\"");
            c.op = negate ? AnimCondOp::IfNot : AnimCondOp::If;
            return c;
        }
        if (type != AnimParamType::Float && type != AnimParamType::Int)
            Fail(field, "a bool or trigger condition written \"" + name + "\" or \"!" + name + "\", got \"" + text + "\"");
        // Calculated floats rarely hit a value exactly, so equality tests are limited to int
        // parameters.
        if (type == AnimParamType::Float && (op == "==" || op == "!="))
            Fail(field, "a float compared with > or <, got \"" + text + "\"");
        char* end = nullptr;
        c.threshold = std::strtof(value.c_str(), &end);
        // The number must use up the whole text, so "0.5x" is refused. So is "Speed >= 1": it
        // splits at '>' and leaves "= 1". The empty test is needed because strtof on an empty text
        // also ends at the terminator.
        if (value.empty() || !end || *end != '\0') Fail(field, "a number after '" + op + "', got \"" + text + "\"");
        // An int may be compared with "2" or "2.0" but not with "2.5".
        if (type == AnimParamType::Int && c.threshold != std::floor(c.threshold))
            Fail(field, "an integer to compare int parameter \"" + name + "\" with, got \"" + text + "\"");
        c.op = op == "==" ? AnimCondOp::Equals : op == "!=" ? AnimCondOp::NotEqual : op == ">" ? AnimCondOp::Greater : AnimCondOp::Less;
        return c;
    }

    AnimatorController& c_;
    std::string file_;
    // The current place in the file, for Fail. Run, Layer and Links update it as they move on, so
    // it has to be set before the checks it should describe.
    std::string where_;
    size_t namedClips_ = 0;
};

}  // namespace

// Returns the first match or -1. Layer and the transition parsing turn -1 into an error, so
// resolved indices are valid.
int AnimLayer::FindState(Name n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].id == n) return static_cast<int>(i);
    return -1;
}

// A new Parser for each call starts with an empty where_ and no named clips. A controller without
// a path gets a general label in its error messages.
void AnimatorController::Load(const nlohmann::json& doc) {
    Parser(*this, path().empty() ? std::string("animator controller") : path()).Run(doc);
}

// Rebuilds the document from the stored blocks and leaves out null ones, so a missing "layers" is
// reported by the parser's own check. Failures leave as exceptions; error is not written and the
// only return value is true.
bool AnimatorController::OnLoaded(std::string& error) {
    Json doc = Json::object();
    if (sourceParameters.json && !sourceParameters.json->is_null()) doc["parameters"] = *sourceParameters.json;
    if (sourceClips.json && !sourceClips.json->is_null()) doc["clips"] = *sourceClips.json;
    if (sourceLayers.json && !sourceLayers.json->is_null()) doc["layers"] = *sourceLayers.json;
    Load(doc);  // throws LoadError with its own precise message
    return true;
}

int AnimatorController::FindParameter(Name n) const {
    // An empty Name matches nothing, so callers get -1 as for an unknown parameter.
    if (n.empty()) return -1;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(Name n) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == n) return static_cast<int>(i);
    return -1;
}

// Named clips come first in the vector and therefore win over a state's own clip of the same name.
// The pointer refers into clips and is valid only until the next Load refills it.
const AnimClip* AnimatorController::FindClip(Name n) const {
    for (const AnimClip& c : clips)
        if (c.id == n) return &c;
    return nullptr;
}

}  // namespace rescate
