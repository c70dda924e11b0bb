#include "platform/core/Reflect.h"

#include <cmath>
#include <limits>

namespace rescate {

RESCATE_REFLECT(Asset) {}

void LoadContext::Fail(const std::string& expected) const {
    std::string msg = file;
    if (!objectPath.empty()) msg += ": object '" + objectPath + "'";
    if (!field.empty()) msg += ": field '" + field + "'";
    msg += ": expected " + expected;
    throw LoadError(msg);
}

CloneContext::CloneContext(std::vector<std::pair<const Object*, Object*>>& map) : map_(map) {
    std::sort(map_.begin(), map_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

Object* CloneContext::Map(Object* o) const {
    auto it = std::lower_bound(map_.begin(), map_.end(), o,
                               [](const auto& e, const Object* k) { return e.first < k; });
    if (it != map_.end() && it->first == o) return it->second;
    return o;
}

namespace detail {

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
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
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
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        ctx.Fail("a number within the float range, got " + v.dump());
    return static_cast<float>(d);
}

Vec3 ReadVec3(const Json& v, LoadContext& ctx) {
    if (v.is_array() && v.size() == 3) return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx)};
    if (v.is_object() && v.contains("x") && v.contains("y") && v.contains("z"))
        return {ReadFloat(v["x"], ctx), ReadFloat(v["y"], ctx), ReadFloat(v["z"], ctx)};
    ctx.Fail("a 3-vector [x, y, z], got " + JsonKind(v));
}

Color ReadColor(const Json& v, LoadContext& ctx) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4))
        return {ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx),
                v.size() == 4 ? ReadFloat(v[3], ctx) : 1.0f};
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            try {
                return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            } catch (...) {
            }
        }
    }
    ctx.Fail("a colour [r, g, b, a] or \"#rrggbb\", got " + JsonKind(v));
}

Quat ReadQuat(const Json& v, LoadContext& ctx) {
    if (v.is_array() && v.size() == 3) return math::Euler(ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx));
    if (v.is_array() && v.size() == 4)
        return glm::normalize(Quat(ReadFloat(v[3], ctx), ReadFloat(v[0], ctx), ReadFloat(v[1], ctx), ReadFloat(v[2], ctx)));
    ctx.Fail("Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " + JsonKind(v));
}

Curve ReadCurve(const Json& v, LoadContext& ctx) {
    const Json* keys = &v;
    if (v.is_object() && v.contains("keys")) keys = &v["keys"];
    if (v.is_number()) return Curve::Constant(ReadFloat(v, ctx));
    if (!keys->is_array()) ctx.Fail("a curve: [[time, value(, inTangent, outTangent)], ...], got " + JsonKind(v));
    std::vector<CurveKey> out;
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
        if (hasTangent[i] || out.size() < 2) continue;
        const CurveKey& a = out[i > 0 ? i - 1 : i];
        const CurveKey& b = out[i + 1 < out.size() ? i + 1 : i];
        float dt = b.time - a.time;
        float slope = dt != 0 ? (b.value - a.value) / dt : 0.0f;
        out[i].inTangent = out[i].outTangent = slope;
    }
    return Curve(std::move(out));
}

Json WriteCurve(const Curve& c) {
    Json a = Json::array();
    for (const auto& k : c.keys()) a.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    return a;
}

Json WriteObjectRef(const Object* o) {
    if (!o) return nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->transform().Path();
    if (auto* b = dynamic_cast<const Behaviour*>(o)) return b->gameObject().transform().Path() + ":" + b->classInfo().name;
    if (auto* a = dynamic_cast<const Asset*>(o)) return "@" + a->path();
    return nullptr;
}

}  // namespace detail
}  // namespace rescate
