#pragma once
// Registration of fields and messages, and how each field type reads, writes and clones.
// Include from the .cpp that registers a class:  RESCATE_REFLECT(PrWeapon) { r.field(...); }
#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <optional>
#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Curve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

using Json = nlohmann::json;

// Bad data: the message names the file, the object path, the field and what was expected.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves a reference written in data. `want` is the behaviour class asked for, or null
    // for a GameObject. Throws LoadError through Fail when it cannot.
    virtual Object* ResolveObject(const Json& v, const ClassInfo* want) = 0;
    virtual Asset* ResolveAsset(const Json& v, const ClassInfo& want) = 0;
    [[noreturn]] void Fail(const std::string& expected) const;

    std::string file;
    std::string objectPath;
    std::string field;
};

class CloneContext {
public:
    explicit CloneContext(std::vector<std::pair<const Object*, Object*>>& map);
    // The clone of `o` if it lies inside the cloned tree, else `o` itself.
    Object* Map(Object* o) const;

private:
    std::vector<std::pair<const Object*, Object*>>& map_;
};

// Optional display names for enum fields.
template <class E>
struct EnumNames {
    static std::span<const char* const> names() { return {}; }
};
#define RESCATE_ENUM_NAMES(E, ...)                                       \
    template <>                                                          \
    struct rescate::EnumNames<E> {                                       \
        static std::span<const char* const> names() {                    \
            static const char* const n[] = {__VA_ARGS__};                \
            return n;                                                    \
        }                                                                \
    }

template <class T, class = void>
struct FieldTraits;

template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};

namespace detail {
std::string JsonKind(const Json& v);
// The value of a whole number (written as an integer or as an integral number); none otherwise.
std::optional<int64_t> ReadInteger(const Json& v);
float ReadFloat(const Json& v, LoadContext& ctx);
Vec3 ReadVec3(const Json& v, LoadContext& ctx);
Color ReadColor(const Json& v, LoadContext& ctx);
Quat ReadQuat(const Json& v, LoadContext& ctx);
Curve ReadCurve(const Json& v, LoadContext& ctx);
Json WriteCurve(const Curve& c);
Json WriteObjectRef(const Object* o);
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr const char* kName = "bool";
    static void Load(bool& out, const Json& v, LoadContext& ctx) {
        if (!v.is_boolean()) ctx.Fail("a bool, got " + detail::JsonKind(v));
        out = v.get<bool>();
    }
    static Json Save(const bool& v) { return v; }
};
template <>
struct FieldTraits<int> {
    static constexpr const char* kName = "int";
    static void Load(int& out, const Json& v, LoadContext& ctx) {
        auto n = detail::ReadInteger(v);
        if (!n) ctx.Fail("an integer, got " + detail::JsonKind(v));
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            ctx.Fail("an integer within the int range, got " + v.dump());
        out = static_cast<int>(*n);
    }
    static Json Save(const int& v) { return v; }
};
template <>
struct FieldTraits<float> {
    static constexpr const char* kName = "float";
    static void Load(float& out, const Json& v, LoadContext& ctx) { out = detail::ReadFloat(v, ctx); }
    static Json Save(const float& v) { return v; }
};
template <>
struct FieldTraits<std::string> {
    static constexpr const char* kName = "text";
    static void Load(std::string& out, const Json& v, LoadContext& ctx) {
        if (!v.is_string()) ctx.Fail("a text, got " + detail::JsonKind(v));
        out = v.get<std::string>();
    }
    static Json Save(const std::string& v) { return v; }
};
template <>
struct FieldTraits<Name> {
    static constexpr const char* kName = "name";
    static void Load(Name& out, const Json& v, LoadContext& ctx) {
        if (!v.is_string()) ctx.Fail("a text, got " + detail::JsonKind(v));
        out = Name(v.get<std::string>());
    }
    static Json Save(const Name& v) { return v.str(); }
};
template <>
struct FieldTraits<Vec2> {
    static constexpr const char* kName = "vector2";
    static void Load(Vec2& out, const Json& v, LoadContext& ctx) {
        if (v.is_array() && v.size() == 2)
            out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx)};
        else if (v.is_object() && v.contains("x") && v.contains("y"))
            out = {detail::ReadFloat(v["x"], ctx), detail::ReadFloat(v["y"], ctx)};
        else
            ctx.Fail("a 2-vector [x, y], got " + detail::JsonKind(v));
    }
    static Json Save(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> {
    static constexpr const char* kName = "vector3";
    static void Load(Vec3& out, const Json& v, LoadContext& ctx) { out = detail::ReadVec3(v, ctx); }
    static Json Save(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldTraits<Vec4> {
    static constexpr const char* kName = "vector4";
    static void Load(Vec4& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array() || v.size() != 4) ctx.Fail("a 4-vector, got " + detail::JsonKind(v));
        out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx), detail::ReadFloat(v[2], ctx),
               detail::ReadFloat(v[3], ctx)};
    }
    static Json Save(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct FieldTraits<Color> {
    static constexpr const char* kName = "colour";
    static void Load(Color& out, const Json& v, LoadContext& ctx) { out = detail::ReadColor(v, ctx); }
    static Json Save(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};
template <>
struct FieldTraits<Quat> {
    static constexpr const char* kName = "rotation";
    static void Load(Quat& out, const Json& v, LoadContext& ctx) { out = detail::ReadQuat(v, ctx); }
    static Json Save(const Quat& q) {
        Vec3 e = math::EulerAngles(q);
        return Json::array({e.x, e.y, e.z});
    }
};
template <>
struct FieldTraits<Curve> {
    static constexpr const char* kName = "curve";
    static void Load(Curve& out, const Json& v, LoadContext& ctx) { out = detail::ReadCurve(v, ctx); }
    static Json Save(const Curve& c) { return detail::WriteCurve(c); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enum";
    static void Load(E& out, const Json& v, LoadContext& ctx) {
        auto names = EnumNames<E>::names();
        if (v.is_number()) {
            // Only values the game's switch statements know: the listed names, or a small
            // non-negative number for enums without names.
            auto n = detail::ReadInteger(v);
            int64_t last = names.empty() ? 255 : static_cast<int64_t>(names.size()) - 1;
            if (n && *n >= 0 && *n <= last) {
                out = static_cast<E>(static_cast<int>(*n));
                return;
            }
        }
        if (v.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (v.get<std::string>() == names[i]) {
                    out = static_cast<E>(i);
                    return;
                }
        }
        std::string expected = "an integer 0..255";
        if (!names.empty()) {
            expected = "one of";
            for (auto* n : names) expected += std::string(" ") + n;
            expected += " (or 0.." + std::to_string(names.size() - 1) + ")";
        }
        ctx.Fail(expected + ", got " +
                 (v.is_number() || v.is_string() ? v.dump() : detail::JsonKind(v)));
    }
    static Json Save(const E& e) {
        auto names = EnumNames<E>::names();
        int i = static_cast<int>(e);
        if (i >= 0 && static_cast<size_t>(i) < names.size()) return names[static_cast<size_t>(i)];
        return i;
    }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* kName = "reference";
    static void Load(Ref<T>& out, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if constexpr (std::is_base_of_v<Asset, T>) {
            out = static_cast<T*>(ctx.ResolveAsset(v, T::StaticClass()));
        } else if constexpr (std::is_same_v<T, GameObject>) {
            out = static_cast<GameObject*>(ctx.ResolveObject(v, nullptr));
        } else {
            out = static_cast<T*>(ctx.ResolveObject(v, &T::StaticClass()));
        }
    }
    static Json Save(const Ref<T>& r) { return detail::WriteObjectRef(r.get()); }
    static void Copy(Ref<T>& dst, const Ref<T>& src, CloneContext& ctx) {
        T* p = src.get();
        dst = p ? static_cast<T*>(ctx.Map(p)) : nullptr;
    }
};

template <class U>
struct FieldTraits<std::vector<U>> {
    static constexpr const char* kName = "array";
    static void Load(std::vector<U>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) ctx.Fail(std::string("an array of ") + FieldTraits<U>::kName + ", got " + detail::JsonKind(v));
        std::vector<U> tmp(v.size());
        std::string base = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            if constexpr (std::is_same_v<U, bool>) {
                bool b = false;
                FieldTraits<bool>::Load(b, v[i], ctx);
                tmp[i] = b;
            } else {
                FieldTraits<U>::Load(tmp[i], v[i], ctx);
            }
        }
        ctx.field = base;
        out = std::move(tmp);
    }
    static Json Save(const std::vector<U>& v) {
        Json a = Json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<U, bool>)
                a.push_back(static_cast<bool>(v[i]));
            else
                a.push_back(FieldTraits<U>::Save(v[i]));
        }
        return a;
    }
    static void Copy(std::vector<U>& dst, const std::vector<U>& src, CloneContext& ctx) {
        if constexpr (is_ref<U>::value) {
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) FieldTraits<U>::Copy(dst[i], src[i], ctx);
        } else {
            dst = src;
        }
    }
};

template <class U, size_t N>
struct FieldTraits<std::array<U, N>> {
    static constexpr const char* kName = "fixed array";
    static void Load(std::array<U, N>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array() || v.size() > N)
            ctx.Fail("an array of at most " + std::to_string(N) + " " + FieldTraits<U>::kName + ", got " + detail::JsonKind(v));
        std::string base = ctx.field;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            FieldTraits<U>::Load(out[i], v[i], ctx);
        }
        ctx.field = base;
    }
    static Json Save(const std::array<U, N>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldTraits<U>::Save(e));
        return a;
    }
    static void Copy(std::array<U, N>& dst, const std::array<U, N>& src, CloneContext& ctx) {
        if constexpr (is_ref<U>::value) {
            for (size_t i = 0; i < N; ++i) FieldTraits<U>::Copy(dst[i], src[i], ctx);
        } else {
            dst = src;
        }
    }
};

template <class T, class = void>
struct has_copy : std::false_type {};
template <class T>
struct has_copy<T, std::void_t<decltype(FieldTraits<T>::Copy(std::declval<T&>(), std::declval<const T&>(),
                                                             std::declval<CloneContext&>()))>> : std::true_type {};

// Message argument conversion for handlers.
template <class P>
P ArgTo(const Arg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, int>) return a.AsInt();
    else if constexpr (std::is_same_v<D, float>) return a.AsFloat();
    else if constexpr (std::is_same_v<D, bool>) return a.AsBool();
    else if constexpr (std::is_same_v<D, Vec3>) return a.AsVec3();
    else if constexpr (std::is_same_v<D, std::string_view>) return a.AsString();
    else if constexpr (std::is_same_v<D, std::string>) return std::string(a.AsString());
    else if constexpr (std::is_same_v<D, Ref<GameObject>>) return a.AsObject();
    else if constexpr (std::is_same_v<D, GameObject*>) return a.AsObject().get();
    else if constexpr (std::is_enum_v<D>) return static_cast<D>(a.AsInt());
    else static_assert(sizeof(D) == 0, "unsupported message parameter type");
}

template <class M>
struct MemFn;
template <class R, class K, class... A>
struct MemFn<R (K::*)(A...)> {
    using Class = K;
    using Ret = R;
    static constexpr size_t arity = sizeof...(A);
    using First = std::tuple_element_t<0, std::tuple<A..., void>>;
};

template <auto M>
void MessageThunkFor(Object* o, const Arg& a) {
    using F = MemFn<decltype(M)>;
    using K = typename F::Class;
    K* self = static_cast<K*>(o);
    if constexpr (std::is_same_v<typename F::Ret, Co>) {
        if constexpr (F::arity == 0)
            static_cast<Behaviour*>(self)->StartCoroutine((self->*M)());
        else
            static_cast<Behaviour*>(self)->StartCoroutine((self->*M)(ArgTo<typename F::First>(a)));
    } else {
        if constexpr (F::arity == 0)
            (self->*M)();
        else
            (self->*M)(ArgTo<typename F::First>(a));
    }
}

template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class T>
    ClassBuilder& field(const char* name, T C::*member) {
        FieldInfo f;
        f.name = Name(name);
        f.typeName = FieldTraits<T>::kName;
        f.load = [member](Object* o, const Json& v, LoadContext& ctx) {
            FieldTraits<T>::Load(static_cast<C*>(o)->*member, v, ctx);
        };
        f.save = [member](const Object* o) { return FieldTraits<T>::Save(static_cast<const C*>(o)->*member); };
        f.copy = [member](Object* dst, const Object* src, CloneContext& ctx) {
            if constexpr (has_copy<T>::value)
                FieldTraits<T>::Copy(static_cast<C*>(dst)->*member, static_cast<const C*>(src)->*member, ctx);
            else
                static_cast<C*>(dst)->*member = static_cast<const C*>(src)->*member;
        };
        for (auto& existing : info_.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A handler callable by message, UI action or animation event; takes no argument or one.
    template <auto M>
    ClassBuilder& message(const char* name) {
        static_assert(MemFn<decltype(M)>::arity <= 1, "a handler takes at most one argument");
        info_.AddHandler(Name(name), &MessageThunkFor<M>);
        return *this;
    }

private:
    ClassInfo& info_;
};

struct ClassAccess {
    template <class C>
    static constexpr uint32_t Callbacks() {
        uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&C::Update), void (Behaviour::*)()>) m |= kCbUpdate;
        if constexpr (!std::is_same_v<decltype(&C::LateUpdate), void (Behaviour::*)()>) m |= kCbLateUpdate;
        if constexpr (!std::is_same_v<decltype(&C::FixedUpdate), void (Behaviour::*)()>) m |= kCbFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&C::Start), void (Behaviour::*)()>) m |= kCbStart;
        if constexpr (!std::is_same_v<decltype(&C::OnAnimatorMove), void (Behaviour::*)()>) m |= kCbAnimatorMove;
        if constexpr (!std::is_same_v<decltype(&C::OnAnimatorIK), void (Behaviour::*)(int)>) m |= kCbAnimatorIK;
        return m;
    }
    template <class C>
    static void Reflect(ClassBuilder<C>& b) {
        C::Reflect(b);
    }
};

template <class C>
const ClassInfo& DefineClass(const char* name) {
    auto* ci = new ClassInfo;
    ci->name = name;
    ci->id = Name(name);
    if constexpr (!std::is_same_v<typename C::Super, Object>) {
        const ClassInfo& p = C::Super::StaticClass();
        ci->parent = &p;
        ci->fields = p.fields;
        ci->handlers = p.handlers;
        ci->handlerNames = p.handlerNames;
        ci->handlerMask = p.handlerMask;
        ci->callbacks = p.callbacks;
    }
    ci->kind = std::is_base_of_v<Asset, C> ? ClassKind::Asset : ClassKind::Behaviour;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        ci->create = []() -> Object* { return new C(); };
    if constexpr (std::is_base_of_v<Behaviour, C>) ci->callbacks |= ClassAccess::Callbacks<C>();
    ClassBuilder<C> b(*ci);
    ClassAccess::Reflect(b);
    ClassInfo::Add(ci);
    return *ci;
}

}  // namespace rescate

// In the class's .cpp:  RESCATE_REFLECT(PrWeapon) { r.field("damage", &PrWeapon::damage); }
#define RESCATE_REFLECT(Cls)                                                                  \
    const ::rescate::ClassInfo& Cls::StaticClass() {                                          \
        static const ::rescate::ClassInfo& ci = ::rescate::DefineClass<Cls>(#Cls);            \
        return ci;                                                                            \
    }                                                                                         \
    [[maybe_unused]] static const bool rescate_registered_##Cls = (Cls::StaticClass(), true); \
    void Cls::Reflect([[maybe_unused]] ::rescate::ClassBuilder<Cls>& r)
