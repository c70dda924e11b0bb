#pragma once
// A per-object component of the game. Override only the callbacks you need.
#include <cstdint>
#include <functional>

#include "platform/core/ClassInfo.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Handle.h"

namespace rescate {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class LoadContext;

class Behaviour : public Object {
    RESCATE_CLASS(Behaviour, Object)
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    GameObject& gameObject() const { return *owner_; }
    inline Transform& transform() const;
    inline World& world() const;
    const ClassInfo& classInfo() const { return *class_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Destroy was asked for this behaviour or its object.
    bool destroyed() const { return destroying_; }

    // Defined in GameObject.h (included at the end of this header).
    template <class T>
    T* GetComponent() const;

    // Starts a coroutine owned by this behaviour: it runs at once up to its first wait and
    // stops when the behaviour is destroyed or its object deactivated.
    void StartCoroutine(Co co);
    void StopAllCoroutines();
    // Calls fn after `seconds` of game time, unless this behaviour is gone by then.
    void Invoke(std::function<void()> fn, float seconds);
    void CancelInvoke();

    // Lifecycle. Public so the engine and tests can drive them; game code never calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnAnimatorMove() {}
    virtual void OnAnimatorIK(int layer) {}
    // Whether OnAnimatorIK reads and writes nothing outside `character`'s hierarchy, so that
    // character's IK may run beside other characters' on the cores.
    virtual bool IKStaysOn(const Transform& character) const { return false; }
    // After the fields were read from data: reject bad values with ctx.Fail (one LoadError).
    virtual void OnLoaded(LoadContext& ctx) {}
    // A pooled instance went back to its pool and its fields were set back to the template's
    // (or a clone was made ready for the pool): drop what the last life left that no field
    // holds (live particles, trail points) and take the storage a life needs.
    virtual void OnPoolReset() {}

private:
    friend class World;
    friend class GameObject;
    friend class ObjectPool;
    void Refresh();  // recomputes `live_`

    GameObject* owner_ = nullptr;
    const ClassInfo* class_ = nullptr;
    // Copied from the class so a message costs one look-up per behaviour.
    uint64_t handlerMask_ = 0;
    const MessageThunk* handlerTable_ = nullptr;
    uint32_t handlerCount_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool live_ = false;  // awoken, enabled and active in hierarchy
    bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not
    int32_t listIndex_[3] = {-1, -1, -1};
};

}  // namespace rescate

// The object a behaviour sits on comes with it.
#include "platform/core/GameObject.h"

namespace rescate {
inline Transform& Behaviour::transform() const { return owner_->transform(); }
inline World& Behaviour::world() const { return owner_->world(); }
}  // namespace rescate
