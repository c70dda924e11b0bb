#pragma once
// The one registration table per class: fields (name, member, type, initial value from the
// declaration), message handlers (also used as UI actions and animation events) and which
// frame callbacks the class overrides. Dispatch is an index by interned name, never a compare.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/Names.h"

namespace rescate {

class Object;
class LoadContext;
class CloneContext;

enum CallbackBit : uint32_t {
    kCbUpdate = 1u << 0,
    kCbLateUpdate = 1u << 1,
    kCbFixedUpdate = 1u << 2,
    kCbStart = 1u << 3,
    kCbTrigger = 1u << 4,
    kCbCollision = 1u << 5,
    kCbAnimatorMove = 1u << 6,
    kCbAnimatorIK = 1u << 7,
};

enum class ClassKind { Behaviour, Asset };

struct FieldInfo {
    Name name;
    std::string typeName;
    std::function<void(Object*, const nlohmann::json&, LoadContext&)> load;
    std::function<void(const Object*, nlohmann::json&)> saveInto;
    // The field's value as data (for the inspector, reports, the state hash).
    nlohmann::json save(const Object* o) const;
    std::function<void(Object*, const Object*, CloneContext&)> copy;
};

using MessageThunk = void (*)(Object*, const Arg&);

class ClassInfo {
public:
    std::string name;
    Name id;
    const ClassInfo* parent = nullptr;
    ClassKind kind = ClassKind::Behaviour;
    Object* (*create)() = nullptr;
    std::vector<FieldInfo> fields;         // inherited first
    std::vector<MessageThunk> handlers;    // indexed by Name id
    std::vector<Name> handlerNames;
    uint32_t callbacks = 0;
    uint64_t handlerMask = 0;  // bit (id % 64) set for every handled name: a cheap first test

    bool IsA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == &other) return true;
        return false;
    }
    MessageThunk Handler(Name n) const { return n.id() < handlers.size() ? handlers[n.id()] : nullptr; }
    const FieldInfo* FindField(Name n) const;
    const FieldInfo* FindFieldNamed(std::string_view n) const;

    static const ClassInfo* Find(std::string_view name);
    static const std::vector<const ClassInfo*>& All();
    static void Add(ClassInfo* info);
    void AddHandler(Name n, MessageThunk t);
};

// Grants the registration code access to a class's protected callbacks.
struct ClassAccess;

template <class C>
class ClassBuilder;

}  // namespace rescate

// In the class body: RESCATE_CLASS(PrWeapon, Behaviour)
#define RESCATE_CLASS(Cls, Base)                                  \
public:                                                           \
    using Super = Base;                                           \
    static const ::rescate::ClassInfo& StaticClass();             \
    static void Reflect(::rescate::ClassBuilder<Cls>& r);         \
    friend struct ::rescate::ClassAccess;                         \
                                                                  \
private:
