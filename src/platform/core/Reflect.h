/*
 * Lets a class describe its fields and message handlers once, and turns that into a ClassInfo that
 * loading, saving, cloning and messaging can use without knowing the class. RESCATE_REFLECT
 * defines StaticClass, which runs DefineClass on first use: it copies the parent's tables, then
 * calls the class's Reflect with a ClassBuilder that adds to them. Each field becomes three
 * type-erased functions built on FieldTraits, the per-type rules. LoadContext and CloneContext are
 * passed through those functions to resolve references. A static in the same macro calls
 * StaticClass at start-up, so registration needs no explicit call.
 */
#pragma once
// Registration of fields and messages, and how each field type reads, writes and clones.
// Include from the .cpp that registers a class:  RESCATE_REFLECT(PrWeapon) { r.field(...); }
#include <nlohmann/json_fwd.hpp>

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

// Passed through every field load: it resolves references and knows where in the data the loader
// stands. The loader derives from it and keeps the three location strings current, as Fail builds
// its message from them.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves a reference written in data. `want` is the behaviour class asked for, or null
    // for a GameObject. Throws LoadError through Fail when it cannot.
    virtual Object* ResolveObject(const Json& v, const ClassInfo* want) = 0;
    // Takes the class by reference, since an asset field has one to ask for. ReadRef handles a
    // JSON null before calling either resolver.
    virtual Asset* ResolveAsset(const Json& v, const ClassInfo& want) = 0;
    // Marked noreturn so that readers can end in a call to it without returning a value.
    [[noreturn]] void Fail(const std::string& expected) const;

    std::string file;
    std::string objectPath;
    // ReadArray extends this with an index while it loads elements and puts it back afterwards.
    std::string field;
};

// Used in three steps: collect the pairs of original and clone, construct this from them, then
// call CopyFields. All objects of the clone must exist by then, because a field may refer to any
// part of the tree, including parts listed later.
class CloneContext {
public:
    explicit CloneContext(std::vector<std::pair<const Object*, Object*>>& map);
    // The clone of `o` if it lies inside the cloned tree, else `o` itself.
    Object* Map(Object* o) const;
    // Every cloned behaviour takes its original's fields, handles inside the tree turned to the
    // clones.
    void CopyFields();

private:
    // A reference to the caller's vector, which must outlive this object.
    std::vector<std::pair<const Object*, Object*>>& map_;
};

// Optional display names for enum fields.
template <class E>
struct EnumNames {
    // An enum without names falls back on numbers: ReadEnum takes 0..255 and WriteEnum writes the
    // value.
    static std::span<const char* const> names() { return {}; }
};
// List the names in value order, starting at 0 and without gaps, because a name's index is used as
// the enum's value. Place it ahead of the registration that uses the enum: a specialisation must
// come before the first use of the general template.
#define RESCATE_ENUM_NAMES(E, ...)                                       \
    template <>                                                          \
    struct rescate::EnumNames<E> {                                       \
        static std::span<const char* const> names() {                    \
            static const char* const n[] = {__VA_ARGS__};                \
            return n;                                                    \
        }                                                                \
    }

// Declared but not defined, so registering a field of an unsupported type fails to compile. A
// specialisation supplies kName, Load and Save, and a Copy where plain assignment would not do.
// The second parameter leaves room for conditions, as the enum version uses.
template <class T, class = void>
struct FieldTraits;

// Tells containers of handles, whose elements must be mapped to the clones one at a time, from
// those that can be assigned whole.
template <class T>
struct is_ref : std::false_type {};
template <class T>
struct is_ref<Ref<T>> : std::true_type {};

// The JSON work of every field type lives in Reflect.cpp, so a class's registration needs only
// the forward declaration of the JSON type, not the whole library.
namespace detail {
std::string JsonKind(const Json& v);
// The value of a whole number (written as an integer or as an integral number); none otherwise.
std::optional<int64_t> ReadInteger(const Json& v);
float ReadFloat(const Json& v, LoadContext& ctx);
Vec3 ReadVec3(const Json& v, LoadContext& ctx);
Color ReadColor(const Json& v, LoadContext& ctx);
Quat ReadQuat(const Json& v, LoadContext& ctx);
Curve ReadCurve(const Json& v, LoadContext& ctx);
void WriteCurve(const Curve& c, Json& out);
void WriteObjectRef(const Object* o, Json& out);
// Enums: by index or by one of their names.
int ReadEnum(const Json& v, std::span<const char* const> names, LoadContext& ctx);
void WriteEnum(int value, std::span<const char* const> names, Json& out);
// References: null, an object path (want: the behaviour class, null for a GameObject) or an asset.
Object* ReadRef(const Json& v, const ClassInfo* want, bool asset, LoadContext& ctx);
// Arrays, element by element through the element type's own traits. `maxSize` 0: no limit.
using ElementLoad = void (*)(void* container, size_t i, const Json& v, LoadContext& ctx);
using ElementSave = void (*)(const void* container, size_t i, Json& out);
// The container is passed as void* with plain function pointers, so the loop and its errors are
// compiled once in the .cpp and not for each element type.
void ReadArray(const Json& v, const char* elementKind, size_t maxSize, void* container,
               void (*resize)(void*, size_t), ElementLoad load, LoadContext& ctx);
void WriteArray(size_t n, const void* container, ElementSave save, Json& out);
}  // namespace detail

// The plain field types; their Load and Save are in Reflect.cpp.
#define RESCATE_PLAIN_FIELD(T, kind)                                  \
    template <>                                                       \
    struct FieldTraits<T> {                                           \
        static constexpr const char* kName = kind;                    \
        static void Load(T& out, const Json& v, LoadContext& ctx);    \
        static void Save(const T& v, Json& out);                      \
    }
// The text in quotes becomes the field's typeName and is also used in array errors, as in "an
// array of float". These types have no Copy, so cloning assigns them.
RESCATE_PLAIN_FIELD(bool, "bool");
RESCATE_PLAIN_FIELD(int, "int");
RESCATE_PLAIN_FIELD(float, "float");
RESCATE_PLAIN_FIELD(std::string, "text");
RESCATE_PLAIN_FIELD(Name, "name");
RESCATE_PLAIN_FIELD(Vec2, "vector2");
RESCATE_PLAIN_FIELD(Vec3, "vector3");
RESCATE_PLAIN_FIELD(Vec4, "vector4");
RESCATE_PLAIN_FIELD(Color, "colour");
RESCATE_PLAIN_FIELD(Quat, "rotation");
RESCATE_PLAIN_FIELD(Curve, "curve");
#undef RESCATE_PLAIN_FIELD

// Covers every enum type. The value passes through int on both ways, which keeps the name lookup
// out of the template.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enum";
    static void Load(E& out, const Json& v, LoadContext& ctx) { out = static_cast<E>(detail::ReadEnum(v, EnumNames<E>::names(), ctx)); }
    static void Save(const E& e, Json& out) { detail::WriteEnum(static_cast<int>(e), EnumNames<E>::names(), out); }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* kName = "reference";
    static void Load(Ref<T>& out, const Json& v, LoadContext& ctx) {
        // The target type decides what is asked for: an asset of class T, a GameObject (no class),
        // or a behaviour of class T. The static casts rely on the resolver returning an object of
        // the class it was given.
        if constexpr (std::is_base_of_v<Asset, T>)
            out = static_cast<T*>(detail::ReadRef(v, &T::StaticClass(), true, ctx));
        else if constexpr (std::is_same_v<T, GameObject>)
            out = static_cast<GameObject*>(detail::ReadRef(v, nullptr, false, ctx));
        else
            out = static_cast<T*>(detail::ReadRef(v, &T::StaticClass(), false, ctx));
    }
    static void Save(const Ref<T>& r, Json& out) { detail::WriteObjectRef(r.get(), out); }
    static void Copy(Ref<T>& dst, const Ref<T>& src, CloneContext& ctx) {
        T* p = src.get();
        // A handle to something inside the cloned tree is turned to the clone's own part; one
        // pointing outside stays shared with the original. An empty handle gives null without a
        // lookup.
        dst = p ? static_cast<T*>(ctx.Map(p)) : nullptr;
    }
};

template <class U>
struct FieldTraits<std::vector<U>> {
    static constexpr const char* kName = "array";
    static void Load(std::vector<U>& out, const Json& v, LoadContext& ctx) {
        // Read into a copy, so a bad element leaves the field as it was.
        std::vector<U> tmp;
        detail::ReadArray(
            v, FieldTraits<U>::kName, 0, &tmp,
            [](void* c, size_t n) { static_cast<std::vector<U>*>(c)->resize(n); },
            [](void* c, size_t i, const Json& e, LoadContext& x) {
                auto& vec = *static_cast<std::vector<U>*>(c);
                // vector<bool> packs its elements and cannot hand out a bool&, so the value is
                // loaded into a local and then stored.
                if constexpr (std::is_same_v<U, bool>) {
                    bool b = false;
                    FieldTraits<bool>::Load(b, e, x);
                    vec[i] = b;
                } else {
                    FieldTraits<U>::Load(vec[i], e, x);
                }
            },
            ctx);
        // Reached only when every element has loaded, since a failure throws before it.
        out = std::move(tmp);
    }
    static void Save(const std::vector<U>& v, Json& out) {
        detail::WriteArray(v.size(), &v, [](const void* c, size_t i, Json& e) {
            const auto& vec = *static_cast<const std::vector<U>*>(c);
            // The packed element is converted to a real bool first, for the same reason as in
            // Load.
            if constexpr (std::is_same_v<U, bool>)
                FieldTraits<bool>::Save(static_cast<bool>(vec[i]), e);
            else
                FieldTraits<U>::Save(vec[i], e);
        }, out);
    }
    static void Copy(std::vector<U>& dst, const std::vector<U>& src, CloneContext& ctx) {
        // Handles go through the element's own Copy so that each can be mapped to the clone; other
        // elements are assigned with the whole vector.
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
        // N is the upper limit, not a required count: with N = 4 and three values in the data, the
        // fourth element keeps what it held. The size is fixed, so the resize callback does
        // nothing. Elements are loaded straight into the field.
        detail::ReadArray(
            v, FieldTraits<U>::kName, N, &out, [](void*, size_t) {},
            [](void* c, size_t i, const Json& e, LoadContext& x) { FieldTraits<U>::Load((*static_cast<std::array<U, N>*>(c))[i], e, x); },
            ctx);
    }
    static void Save(const std::array<U, N>& v, Json& out) {
        detail::WriteArray(N, &v, [](const void* c, size_t i, Json& e) { FieldTraits<U>::Save((*static_cast<const std::array<U, N>*>(c))[i], e); }, out);
    }
    static void Copy(std::array<U, N>& dst, const std::array<U, N>& src, CloneContext& ctx) {
        if constexpr (is_ref<U>::value) {
            for (size_t i = 0; i < N; ++i) FieldTraits<U>::Copy(dst[i], src[i], ctx);
        } else {
            dst = src;
        }
    }
};

// True when FieldTraits<T> has a Copy that can be called with these arguments, as for handles,
// vectors and fixed arrays. ClassBuilder::add falls back on assignment for the rest.
template <class T, class = void>
struct has_copy : std::false_type {};
template <class T>
struct has_copy<T, std::void_t<decltype(FieldTraits<T>::Copy(std::declval<T&>(), std::declval<const T&>(),
                                                             std::declval<CloneContext&>()))>> : std::true_type {};

// Message argument conversion for handlers.
template <class P>
P ArgTo(const Arg& a) {
    using D = std::decay_t<P>;
    // Picks the conversion from the parameter type with const and reference removed. Enums travel
    // as ints. The final assert depends on D, so it stops the build only for a handler whose
    // parameter type is not listed.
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

// Takes a member function pointer type apart. Only the form below is defined, so a const member
// function does not match and cannot be registered as a handler.
template <class M>
struct MemFn;
template <class R, class K, class... A>
struct MemFn<R (K::*)(A...)> {
    using Class = K;
    using Ret = R;
    // The void added to the tuple below keeps its element 0 valid when the handler takes no
    // argument; First is then void and the zero-argument branch leaves it unused.
    static constexpr size_t arity = sizeof...(A);
    using First = std::tuple_element_t<0, std::tuple<A..., void>>;
};

// Each handler gets its own instance of this function, so a handler table can hold plain function
// pointers of one type. The member pointer is a template argument and needs no storage.
template <auto M>
void MessageThunkFor(Object* o, const Arg& a) {
    using F = MemFn<decltype(M)>;
    using K = typename F::Class;
    // Unchecked cast: the message must be sent to an object of the class that declares the
    // handler, or of one derived from it.
    K* self = static_cast<K*>(o);
    // Calling a coroutine handler only creates the Co, so it is handed to StartCoroutine on the
    // receiver. For other handlers a return value is dropped. A handler without a parameter
    // ignores the argument sent.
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

// The `r` of a RESCATE_REFLECT body. It edits the ClassInfo it was given, already filled with the
// parent's entries, and returns itself so that calls can be chained.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class T>
    ClassBuilder& field(const char* name, T C::*member) {
        // The parameter and the result are deduced, so one accessor serves both C* and const C*:
        // load gets a writable reference and save a const one.
        return add<T>(name, [member](auto* o) -> auto& { return o->*member; });
    }

    // A field that lives in a plain struct the class holds, under the name data already uses:
    // r.field("temperature", &C::vitals, &Vitals::temperature).
    template <class S, class T>
    ClassBuilder& field(const char* name, S C::*holder, T S::*member) {
        return add<T>(name, [holder, member](auto* o) -> auto& { return (o->*holder).*member; });
    }

    // A handler callable by message, UI action or animation event; takes no argument or one.
    template <auto M>
    ClassBuilder& message(const char* name) {
        // The thunk passes only the first parameter, so a handler with two is refused here with a
        // readable message.
        static_assert(MemFn<decltype(M)>::arity <= 1, "a handler takes at most one argument");
        info_.AddHandler(Name(name), &MessageThunkFor<M>);
        return *this;
    }

private:
    // `at` maps a C* or const C* to the field in it.
    template <class T, class At>
    ClassBuilder& add(const char* name, At at) {
        FieldInfo f;
        f.name = Name(name);
        f.typeName = FieldTraits<T>::kName;
        // The three functions forget the field's type and the class: they take an Object* and cast
        // it to C, so the caller must pass an object of this class or a derived one.
        f.load = [at](Object* o, const Json& v, LoadContext& ctx) { FieldTraits<T>::Load(at(static_cast<C*>(o)), v, ctx); };
        f.saveInto = [at](const Object* o, Json& out) { FieldTraits<T>::Save(at(static_cast<const C*>(o)), out); };
        f.copy = [at](Object* dst, const Object* src, CloneContext& ctx) {
            // A Copy is preferred where one exists, because it can map handles through `ctx`;
            // plain assignment would leave them on the original.
            if constexpr (has_copy<T>::value)
                FieldTraits<T>::Copy(at(static_cast<C*>(dst)), at(static_cast<const C*>(src)), ctx);
            else
                at(static_cast<C*>(dst)) = at(static_cast<const C*>(src));
        };
        // A name already present, such as one inherited from the parent, is replaced where it
        // stands. The subclass's version wins, the order of fields stays the same and no name
        // appears twice.
        for (auto& existing : info_.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassInfo& info_;
};

// Callback detection and the call to Reflect both go through this struct, so a class that keeps
// those members non-public has one type to grant access to.
struct ClassAccess {
    template <class C>
    static constexpr uint32_t Callbacks() {
        // If nothing below Behaviour declares Update, &C::Update has the type void
        // (Behaviour::*)(). A declaration in C or in a class between changes that type, and the
        // bit is set. The test is made at compile time and needs no instance.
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
    // Not freed here: the entry goes to ClassInfo::Add and is returned by reference, and
    // StaticClass keeps that reference in a static.
    auto* ci = new ClassInfo;
    ci->name = name;
    ci->id = Name(name);
    if constexpr (!std::is_same_v<typename C::Super, Object>) {
        // Asking the parent for its StaticClass defines it first if needed, so the order in which
        // the .cpp files are initialised does not matter.
        const ClassInfo& p = C::Super::StaticClass();
        ci->parent = &p;
        // The tables are copied, so a lookup need not walk up the parents. Entries added to the
        // parent after this point would not reach the subclass.
        ci->fields = p.fields;
        ci->handlers = p.handlers;
        ci->handlerNames = p.handlerNames;
        ci->handlerMask = p.handlerMask;
        ci->callbacks = p.callbacks;
    }
    ci->kind = std::is_base_of_v<Asset, C> ? ClassKind::Asset : ClassKind::Behaviour;
    // Classes that are abstract or lack an accessible default constructor are still registered,
    // but get no `create` function.
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        ci->create = []() -> Object* { return new C(); };
    // Added to the bits copied from the parent, so an inherited callback stays marked.
    if constexpr (std::is_base_of_v<Behaviour, C>) ci->callbacks |= ClassAccess::Callbacks<C>();
    ClassBuilder<C> b(*ci);
    // Runs after the parent's tables are in place, which is what lets a field of the same name
    // replace the inherited one.
    ClassAccess::Reflect(b);
    // Comes last, so the class is listed only once its entry is complete.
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
