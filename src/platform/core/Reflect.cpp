/*
 * Converts JSON values to and from the field types a class can register, and carries field values
 * from originals to their clones. A field's Load checks the shape of the value, often through a
 * reader in detail, and reports a mismatch through LoadContext::Fail, which throws with the place
 * in the data. Save writes a form meant for the matching Load. Cloning is separate from JSON:
 * CloneContext sorts the list of original and clone pairs once, then runs each field's copy
 * function with itself as the lookup for handles.
 */
#include "platform/core/Reflect.h"

#include "platform/core/Behaviour.h"

#include <nlohmann/json.hpp>
#include <cmath>
#include <limits>

namespace rescate {

// Asset registers no fields of its own, but needs a class entry because DefineClass asks a class's
// Super for its StaticClass.
RESCATE_REFLECT(Asset) {}

// Builds a message such as "a.json: object 'Root/Gun': field 'damage': expected a bool, got null".
// An empty object path or field is left out of it.
void LoadContext::Fail(const std::string& expected) const {
    std::string msg = file;
    if (!objectPath.empty()) msg += ": object '" + objectPath + "'";
    if (!field.empty()) msg += ": field '" + field + "'";
    msg += ": expected " + expected;
    throw LoadError(msg);
}

// Sorts the caller's vector in place by the original's address, which Map's binary search relies
// on. The pairs must all be in it beforehand, and none may be added or reordered while this
// context is in use.
CloneContext::CloneContext(std::vector<std::pair<const Object*, Object*>>& map) : map_(map) {
    std::sort(map_.begin(), map_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

Object* CloneContext::Map(Object* o) const {
    auto it = std::lower_bound(map_.begin(), map_.end(), o,
                               [](const auto& e, const Object* k) { return e.first < k; });
    // lower_bound gives the first key not below `o`, which may belong to another object, so
    // equality is checked before the pair is used.
    if (it != map_.end() && it->first == o) return it->second;
    return o;
}

void CloneContext::CopyFields() {
    for (auto& [from, to] : map_) {
        // The map may also hold objects that are not behaviours; these have no registered fields
        // to copy here and are skipped.
        auto* fb = dynamic_cast<const Behaviour*>(from);
        if (!fb) continue;
        // The static cast and the field copies below rely on each clone being of the same class as
        // its original.
        auto* tb = static_cast<Behaviour*>(to);
        for (const FieldInfo& f : fb->classInfo().fields) f.copy(tb, fb, *this);
    }
}

namespace detail {

// Words for the "got ..." half of an error, with their article. Texts are quoted and arrays give
// their length, so the message shows what was written.
std::string JsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a text \"" + v.get<std::string>() + "\"";
        case Json::value_t::array: return "an array of " + std::to_string(v.size());
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

std::optional<int64_t> ReadInteger(const Json& v) {
    // Unsigned must be tested first: the library's is_number_integer is also true for unsigned
    // values, and one above the int64 maximum would not survive the conversion.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        // 3.0 is accepted as 3, while 3.5 gives none. The range test is written as a negated
        // "inside", so NaN, which fails every comparison, is turned away as well.
        double d = v.get<double>();
        // 2^63 is the first double beyond int64; the cast is only defined below it.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d)) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

float ReadFloat(const Json& v, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("a number, got " + JsonKind(v));
    double d = v.get<double>();
    // Checked as a double, before narrowing: 1e39 is a valid double but beyond the float range.
    // The negated form also catches NaN.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        ctx.Fail("a number within the float range, got " + v.dump());
    return static_cast<float>(d);
}

Vec3 ReadVec3(const Json& v, LoadContext& ctx) {
    if (v.is_array() && v.size() == 3) return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx)};
    if (v.is_object() && v.contains("x") && v.contains("y") && v.contains("z"))
        return {ReadFloat(v["x"], ctx), ReadFloat(v["y"], ctx), ReadFloat(v["z"], ctx)};
    // Fail does not return, which is why this path needs no return value.
    ctx.Fail("a 3-vector [x, y, z], got " + JsonKind(v));
}

// Takes three or four numbers, or "#rrggbb" with an optional "aa" pair. Alpha is 1 when left out.
// Numbers in an array are taken as they are, without clamping to 0..1.
Color ReadColor(const Json& v, LoadContext& ctx) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4))
        return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx),
                v.size() == 4 ? ReadFloat(v[3], ctx) : 1.0f};
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            // Two hex digits starting at `i`, scaled to 0..1: in "#ff8000", hex(3) reads "80",
            // which is 128, and gives 128 / 255, about 0.502.
            auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            // An exception from stoi is dropped here so that control reaches the Fail below, and
            // the caller sees a LoadError naming the field.
            try {
                return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            } catch (...) {
            }
        }
    }
    ctx.Fail("a colour [r, g, b, a] or \"#rrggbb\", got " + JsonKind(v));
}

// The element count picks the meaning: three numbers are Euler angles, four are a quaternion. Data
// has w last while the Quat constructor takes it first, hence v[3] in front. The result is
// normalised, so rounded data still gives a unit rotation.
Quat ReadQuat(const Json& v, LoadContext& ctx) {
    if (v.is_array() && v.size() == 3) return math::Euler(ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx));
    if (v.is_array() && v.size() == 4)
        return glm::normalize(Quat(ReadFloat(v[3], ctx), ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx)));
    ctx.Fail("Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " + JsonKind(v));
}

// Accepts a single number as a constant curve, a bare array of keys, or an object with that array
// under "keys". Keys of two and four numbers may be mixed in one curve.
Curve ReadCurve(const Json& v, LoadContext& ctx) {
    const Json* keys = &v;
    if (v.is_object() && v.contains("keys")) keys = &v["keys"];
    if (v.is_number()) return Curve::Constant(ReadFloat(v, ctx));
    if (!keys->is_array()) ctx.Fail("a curve: [[time, value(, inTangent, outTangent)], ...], got " + JsonKind(v));
    std::vector<CurveKey> out;
    // Runs parallel to `out`, so the second pass can tell an omitted tangent from one written as
    // 0.
    std::vector<bool> hasTangent;
    for (const Json& k : *keys) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail("curve keys as [time, value] or [time, value, inTangent, outTangent], got " + JsonKind(k));
        CurveKey key{ReadFloat(k[0], ctx), ReadFloat(k[1], ctx), 0, 0};
        if (k.size() == 4) {
            key.inTangent = ReadFloat(k[2], ctx);
            key.outTangent = ReadFloat(k[3], ctx);
        }
        hasTangent.push_back(k.size() == 4);
        out.push_back(key);
    }
    // Keys written without tangents get smooth ones from their neighbours.
    for (size_t i = 0; i < out.size(); ++i) {
        // A lone key has no neighbour to take a slope from and keeps tangents of 0.
        if (hasTangent[i] || out.size() < 2) continue;
        // The slope runs from the key before to the key after; an end key stands in for its
        // missing neighbour. For (0,0), (1,2), (3,3) the slopes are 2, 1 and 0.5.
        const CurveKey& a = out[i > 0 ? i - 1 : i];
        const CurveKey& b = out[i + 1 < out.size() ? i + 1 : i];
        float dt = b.time - a.time;
        // Neighbours at the same time would divide by zero, so the key gets a flat tangent.
        float slope = dt != 0 ? (b.value - a.value) / dt : 0.0f;
        out[i].inTangent = out[i].outTangent = slope;
    }
    return Curve(std::move(out));
}

// Writes all four numbers for each key, so reading the curve back keeps its tangents and does not
// derive them again.
void WriteCurve(const Curve& c, Json& out) {
    out = Json::array();
    for (const auto& k : c.keys()) out.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
}

// A GameObject becomes its path, a behaviour its object's path, a colon and the class name, and an
// asset "@" and its path. Null, or another kind of object, is written as null.
void WriteObjectRef(const Object* o, Json& out) {
    out = nullptr;
    if (!o) return;
    if (auto* go = dynamic_cast<const GameObject*>(o)) out = go->transform().Path();
    else if (auto* b = dynamic_cast<const Behaviour*>(o)) out = b->gameObject().transform().Path() + ":" + b->classInfo().name;
    else if (auto* a = dynamic_cast<const Asset*>(o)) out = "@" + a->path();
}

int ReadEnum(const Json& v, std::span<const char* const> names, LoadContext& ctx) {
    if (v.is_number()) {
        // Only values the game's switch statements know: the listed names, or a small
        // non-negative number for enums without names.
        auto n = ReadInteger(v);
        // With three names the accepted numbers are 0 to 2; without names, 0 to 255. ReadInteger
        // lets 2.0 count as 2.
        int64_t last = names.empty() ? 255 : static_cast<int64_t>(names.size()) - 1;
        if (n && *n >= 0 && *n <= last) return static_cast<int>(*n);
    }
    if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i)
            if (text == names[i]) return static_cast<int>(i);
    }
    std::string expected = "an integer 0..255";
    if (!names.empty()) {
        expected = "one of";
        for (auto* n : names) expected += std::string(" ") + n;
        expected += " (or 0.." + std::to_string(names.size() - 1) + ")";
    }
    // Numbers and texts are quoted as written, since the wrong value itself is the useful part;
    // other kinds are only described.
    ctx.Fail(expected + ", got " + (v.is_number() || v.is_string() ? v.dump() : JsonKind(v)));
}

void WriteEnum(int value, std::span<const char* const> names, Json& out) {
    if (value >= 0 && static_cast<size_t>(value) < names.size())
        out = names[static_cast<size_t>(value)];
    else
        out = value;
}

Object* ReadRef(const Json& v, const ClassInfo* want, bool asset, LoadContext& ctx) {
    if (v.is_null()) return nullptr;
    // `want` is dereferenced here, so an asset field must pass its class; only object references
    // may pass null.
    if (asset) return ctx.ResolveAsset(v, *want);
    return ctx.ResolveObject(v, want);
}

void ReadArray(const Json& v, const char* elementKind, size_t maxSize, void* container, void (*resize)(void*, size_t),
               ElementLoad load, LoadContext& ctx) {
    if (maxSize > 0) {
        if (!v.is_array() || v.size() > maxSize)
            ctx.Fail("an array of at most " + std::to_string(maxSize) + " " + elementKind + ", got " + JsonKind(v));
    } else if (!v.is_array()) {
        ctx.Fail(std::string("an array of ") + elementKind + ", got " + JsonKind(v));
    }
    // The size is set before any element loads, because `load` writes to an existing slot by
    // index.
    resize(container, v.size());
    const std::string base = ctx.field;
    for (size_t i = 0; i < v.size(); ++i) {
        // Adds the index to the field name, so an error in the third element of "drops" names
        // "drops[2]". Nested arrays build on this, as in "grid[1][0]".
        ctx.field = base + "[" + std::to_string(i) + "]";
        load(container, i, v[i], ctx);
    }
    // Without this, a later error in the same context would still name the last element.
    ctx.field = base;
}

void WriteArray(size_t n, const void* container, ElementSave save, Json& out) {
    out = Json::array();
    for (size_t i = 0; i < n; ++i) {
        Json e;
        save(container, i, e);
        out.push_back(std::move(e));
    }
}

}  // namespace detail

// --- the plain field types ------------------------------------------------------------------

void FieldTraits<bool>::Load(bool& out, const Json& v, LoadContext& ctx) {
    // Strict on purpose of type: 0, 1 and "true" are not taken for a bool.
    if (!v.is_boolean()) ctx.Fail("a bool, got " + detail::JsonKind(v));
    out = v.get<bool>();
}
void FieldTraits<bool>::Save(const bool& v, Json& out) { out = v; }

void FieldTraits<int>::Load(int& out, const Json& v, LoadContext& ctx) {
    auto n = detail::ReadInteger(v);
    if (!n) ctx.Fail("an integer, got " + detail::JsonKind(v));
    // ReadInteger works in 64 bits, so 3000000000 gets this far as a whole number and is refused
    // here, before the cast could change it.
    if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        ctx.Fail("an integer within the int range, got " + v.dump());
    out = static_cast<int>(*n);
}
void FieldTraits<int>::Save(const int& v, Json& out) { out = v; }

void FieldTraits<float>::Load(float& out, const Json& v, LoadContext& ctx) { out = detail::ReadFloat(v, ctx); }
void FieldTraits<float>::Save(const float& v, Json& out) { out = v; }

void FieldTraits<std::string>::Load(std::string& out, const Json& v, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("a text, got " + detail::JsonKind(v));
    out = v.get<std::string>();
}
void FieldTraits<std::string>::Save(const std::string& v, Json& out) { out = v; }

void FieldTraits<Name>::Load(Name& out, const Json& v, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("a text, got " + detail::JsonKind(v));
    out = Name(v.get<std::string>());
}
void FieldTraits<Name>::Save(const Name& v, Json& out) { out = v.str(); }

void FieldTraits<Vec2>::Load(Vec2& out, const Json& v, LoadContext& ctx) {
    if (v.is_array() && v.size() == 2)
        out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx)};
    else if (v.is_object() && v.contains("x") && v.contains("y"))
        out = {detail::ReadFloat(v["x"], ctx), detail::ReadFloat(v["y"], ctx)};
    else
        ctx.Fail("a 2-vector [x, y], got " + detail::JsonKind(v));
}
void FieldTraits<Vec2>::Save(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }

void FieldTraits<Vec3>::Load(Vec3& out, const Json& v, LoadContext& ctx) { out = detail::ReadVec3(v, ctx); }
void FieldTraits<Vec3>::Save(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }

// Only the array form is accepted, unlike Vec2 and Vec3, which also read objects with named
// components.
void FieldTraits<Vec4>::Load(Vec4& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array() || v.size() != 4) ctx.Fail("a 4-vector, got " + detail::JsonKind(v));
    out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx), detail::ReadFloat(v[2], ctx),
           detail::ReadFloat(v[3], ctx)};
}
void FieldTraits<Vec4>::Save(const Vec4& v, Json& out) { out = Json::array({v.x, v.y, v.z, v.w}); }

void FieldTraits<Color>::Load(Color& out, const Json& v, LoadContext& ctx) { out = detail::ReadColor(v, ctx); }
void FieldTraits<Color>::Save(const Color& c, Json& out) { out = Json::array({c.r, c.g, c.b, c.a}); }

void FieldTraits<Quat>::Load(Quat& out, const Json& v, LoadContext& ctx) { out = detail::ReadQuat(v, ctx); }
// Saves the three-number form, which ReadQuat tells from a quaternion by its length.
void FieldTraits<Quat>::Save(const Quat& q, Json& out) {
    Vec3 e = math::EulerAngles(q);
    out = Json::array({e.x, e.y, e.z});
}

void FieldTraits<Curve>::Load(Curve& out, const Json& v, LoadContext& ctx) { out = detail::ReadCurve(v, ctx); }
void FieldTraits<Curve>::Save(const Curve& c, Json& out) { detail::WriteCurve(c, out); }

}  // namespace rescate
