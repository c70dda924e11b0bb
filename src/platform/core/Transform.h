#pragma once
// Position, rotation and scale of a scene object, with its parent and children.
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/ChildRoom.h"
#include "platform/core/Math.h"

namespace rescate {

class GameObject;

enum class Space { World, Self };

class Transform;
using ChildList = std::vector<Transform*, ChildAllocator<Transform*>>;

// Transforms a system keeps something on (the physics world's colliders and bodies): each one
// that moves, turns, scales, changes parent or layer is queued once, so the system looks at
// what changed instead of comparing every object each step.
class TransformWatch {
public:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch();

    // Counted: an object with a body and two colliders is watched three times. Watch says
    // whether it is the first, Unwatch whether it was the last.
    bool Watch(Transform& t);
    bool Unwatch(Transform& t);
    // A number the watcher keeps on each transform it watches (-1 until it sets one).
    static int32_t& Key(Transform& t);
    // What changed since the last Take, each once; they are clean and unqueued afterwards.
    void Take(std::vector<Transform*>& out);
    // A quiet transform is watched but not queued when it moves (what the watcher keeps there
    // waits, needing nothing); it is queued once when it turns loud again.
    void SetQuiet(Transform& t, bool quiet);
    bool empty() const { return moved_.empty(); }

private:
    friend class Transform;
    void Queue(Transform& t);
    void Dequeue(Transform& t);
    std::vector<Transform*> moved_;
    std::atomic_flag queueing_ = ATOMIC_FLAG_INIT;  // held while a job adds to moved_
    std::vector<Transform*> watched_;  // only for letting go of them all at the end
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 localEulerAngles() const { return math::EulerAngles(localRot_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    Vec3 position() const {
        if (dirty_) UpdateWorld();
        return Vec3(world_[3]);
    }
    Quat rotation() const {
        if (dirty_) UpdateWorld();
        return worldRot_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    Vec3 lossyScale() const {
        if (!dirty_ && unscaled_) return Vec3(1);
        return ScaleProduct();
    }

    Vec3 forward() const { return rotation() * math::Forward; }
    Vec3 right() const { return rotation() * math::Right; }
    Vec3 up() const { return rotation() * math::Up; }
    void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

    const Mat4& localToWorld() const {
        if (dirty_) UpdateWorld();
        return world_;
    }
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& d, Space space = Space::Self);
    void Rotate(const Vec3& euler, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& up = math::Up);

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const ChildList& children() const { return children_; }
    // A child by name, or a path "a/b/c" below this one; inactive children are found too.
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t i);
    void DetachChildren();
    // Path from the scene root, "Root/Child".
    std::string Path() const;
    // On a scene root: moves whenever an object joins or leaves its hierarchy, so what a walk
    // of it found (whose objects are inside) holds while this stays the same.
    uint32_t hierarchyRevision() const { return hierarchyRevision_; }

private:
    friend class World;
    friend class GameObject;
    friend class TransformWatch;
    void MarkDirty();
    void Moved();  // after a change of the local pose
    void UpdateWorld() const;
    // Joins `parent`'s children (from no parent) / leaves its parent's; the roots concerned
    // move their hierarchy revision.
    void Attach(Transform* parent);
    void Detach();
    Vec3 ScaleProduct() const;
    // A change the watch must see that is not a pose change (the layer).
    void Touched() {
        if (watch_ && queuedAt_ < 0) watch_->Queue(*this);
    }

    GameObject* owner_;
    Transform* parent_ = nullptr;
    ChildList children_;
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable Quat worldRot_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    mutable bool unscaled_ = true;  // no scale here or above (valid when not dirty)
    // Watched and dirty means queued: a dirty node's children are not visited again, so the
    // watch cleans what it takes.
    TransformWatch* watch_ = nullptr;
    bool watchQuiet_ = false;
    uint32_t watchCount_ = 0;
    int32_t queuedAt_ = -1;  // index in the watch's queue
    int32_t watchedAt_ = -1;  // index in the watch's list of all it watches
    int32_t watchKey_ = -1;
    uint32_t hierarchyRevision_ = 0;
};

inline int32_t& TransformWatch::Key(Transform& t) { return t.watchKey_; }

}  // namespace rescate
