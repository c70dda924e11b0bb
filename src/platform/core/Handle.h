#pragma once
// Generation-checked handles. A destroyed object's slot bumps its generation, so every
// Ref to it reads empty afterwards, exactly like a reference that was never set.
#include <cstdint>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace rescate {

class Object;

class Slots {
public:
    struct Slot {
        Object* ptr = nullptr;
        uint32_t gen = 1;
        uint32_t nextFree = 0;
    };
    static void Acquire(Object* o, uint32_t& index, uint32_t& gen);
    static void Release(uint32_t index);
    // The same slot under a new generation: every handle made before reads empty.
    static void Renew(uint32_t index, uint32_t& gen);
    static Object* Resolve(uint32_t index, uint32_t gen) {
        auto& s = table();
        if (index == 0 || index >= s.size()) return nullptr;
        const Slot& slot = s[index];
        return slot.gen == gen ? slot.ptr : nullptr;
    }
    static size_t LiveCount();

private:
    // Constant-initialised, so it is there before any object and is read without a guard:
    // every handle looks through it.
    static std::vector<Slot>& table() { return table_; }
    static constinit std::vector<Slot> table_;
};

// The engine-wide base of everything a handle can point at.
class Object {
public:
    Object() { Slots::Acquire(this, index_, gen_); }
    virtual ~Object() { Slots::Release(index_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGen() const { return gen_; }

private:
    friend class ObjectPool;
    // A pooled object starting a new life: handles to its last life go stale.
    void RenewHandle() { Slots::Renew(index_, gen_); }

    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            index_ = static_cast<const Object*>(p)->handleIndex();
            gen_ = static_cast<const Object*>(p)->handleGen();
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return static_cast<T*>(Slots::Resolve(index_, gen_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { index_ = gen_ = 0; }

    // True when the handle was never set (not merely destroyed).
    bool unset() const { return index_ == 0; }
    uint32_t index() const { return index_; }
    uint32_t gen() const { return gen_; }

    friend bool operator==(const Ref& a, const Ref& b) {
        // Two dead handles compare equal, like two missing references.
        T* pa = a.get();
        T* pb = b.get();
        return pa == pb;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace rescate
