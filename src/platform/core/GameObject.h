#pragma once
// A scene object: name, tag, layer, active flag, transform and an ordered list of behaviours.
#include <string>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Handle.h"
#include "platform/core/Names.h"
#include "platform/core/Transform.h"

namespace rescate {

class Behaviour;
class World;

namespace tags {
inline const Name& Untagged() {
    static const Name n("Untagged");
    return n;
}
}  // namespace tags

class GameObject : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string n);
    Name tag() const { return tag_; }
    void SetTag(Name t);
    bool CompareTag(Name t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    // Stored template objects never run; they are only cloned.
    bool isPrototype() const { return prototype_; }
    // Destroy was asked; the object still answers until the end of the frame.
    bool destroying() const { return destroying_; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    // A template whose instances come from a pool of dormant clones and go back to it when
    // destroyed (effects, decals: what a fight spawns and throws away many times a minute).
    bool pooled() const { return pooled_; }

    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

    template <class T>
    T* GetComponent() const;
    Behaviour* GetComponent(const ClassInfo& cls) const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticClass()));
    }
    Behaviour* AddComponent(const ClassInfo& cls);

    // Returns true when some behaviour answered.
    bool SendMessage(Name msg, const Arg& arg = {}, bool requireReceiver = false) {
        bool answered = DeliverHere(msg, arg);
        if (!answered && requireReceiver) NoReceiver(msg);
        return answered;
    }
    bool SendMessageUpwards(Name msg, const Arg& arg = {}, bool requireReceiver = false);
    bool BroadcastMessage(Name msg, const Arg& arg = {}, bool requireReceiver = false);

private:
    friend class World;
    friend class Transform;
    friend class SceneBuilder;
    friend class ObjectPool;
    GameObject(World& world, std::string name);
    ~GameObject() override;
    void BeforeReparent();
    void AfterReparent();
    bool DeliverHere(Name msg, const Arg& arg);
    bool DeliverWalk(uint32_t id, size_t from, const Arg& arg);
    // Called whenever the behaviours change: the receivers kept for the last message may be others.
    void ForgetReceivers() {
        ++shape_;
        lastMsg_ = kNoMessage;
    }
    static void NoReceiver(Name msg);
    void DeliverBroadcast(Name msg, const Arg& arg, bool& answered);

    World* world_;
    std::string name_;
    Name tag_ = tags::Untagged();
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    bool listed_ = false;
    bool pooled_ = false;
    // A pooled template: its pool; an instance taken from a pool: the pool it goes back to.
    mutable int32_t pool_ = -1;
    size_t objectIndex_ = 0;
    size_t nameSlot_ = 0;  // its place in the world's list of objects of its name
    Transform transform_;
    std::vector<Behaviour*> behaviours_;
    // The last message sent here when none or one behaviour took it: sending it again calls that
    // one without walking them all (an object is told the same things over and over).
    static constexpr uint32_t kNoMessage = ~0u;
    uint32_t lastMsg_ = kNoMessage;
    uint32_t lastAt_ = 0;
    uint32_t shape_ = 0;
    MessageThunk lastFn_ = nullptr;  // none: nobody takes it
};

}  // namespace rescate

#include "platform/core/Behaviour.h"

namespace rescate {

inline bool GameObject::DeliverHere(Name msg, const Arg& arg) {
    if (!activeInHierarchy_) return false;
    const uint32_t id = msg.id();
    if (id != lastMsg_) return DeliverWalk(id, 0, arg);
    if (!lastFn_) return false;
    const uint32_t at = lastAt_, shape = shape_;
    lastFn_(behaviours_[at], arg);
    // The handler added or removed behaviours: the rest are walked as they now stand.
    if (shape_ != shape) DeliverWalk(id, at + 1, arg);
    return true;
}

inline bool GameObject::DeliverWalk(uint32_t id, size_t from, const Arg& arg) {
    const uint64_t bit = 1ull << (id % 64);
    const uint32_t shape = shape_;
    int receivers = 0;
    uint32_t at = 0;
    MessageThunk first = nullptr;
    // Index loop: a handler may add behaviours to this object.
    for (size_t i = from; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!(b->handlerMask_ & bit) || id >= b->handlerCount_) continue;
        if (MessageThunk h = b->handlerTable_[id]) {
            if (receivers++ == 0) {
                at = static_cast<uint32_t>(i);
                first = h;
            }
            h(b, arg);
        }
    }
    if (from == 0 && shape_ == shape && receivers <= 1) {
        lastMsg_ = id;
        lastAt_ = at;
        lastFn_ = first;
    }
    return receivers > 0;
}

template <class T>
T* GameObject::GetComponent() const {
    const ClassInfo& c = T::StaticClass();
    for (Behaviour* b : behaviours_)
        if (!b->destroyed() && b->classInfo().IsA(c)) return static_cast<T*>(b);
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    const ClassInfo& c = T::StaticClass();
    for (Behaviour* b : behaviours_)
        if (!b->destroyed() && b->classInfo().IsA(c)) out.push_back(static_cast<T*>(b));
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* c : transform_.children()) c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Behaviour::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace rescate
