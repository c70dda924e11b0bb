#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Jobs.h"

namespace rescate {

TransformWatch::~TransformWatch() {
    for (Transform* t : watched_) {
        t->watch_ = nullptr;
        t->watchCount_ = 0;
        t->queuedAt_ = -1;
        t->watchedAt_ = -1;
        t->watchKey_ = -1;
    }
}

bool TransformWatch::Watch(Transform& t) {
    const bool first = t.watchCount_ == 0;
    if (t.watchCount_++ == 0) {
        t.watch_ = this;
        t.watchedAt_ = static_cast<int32_t>(watched_.size());
        watched_.push_back(&t);
        // Each is queued once at most: room for all of them and as many again, taken when more
        // are watched than there is room for (a level loading, a crowd spawning), not when they
        // move.
        if (moved_.capacity() < watched_.size()) moved_.reserve(2 * watched_.capacity());
    }
    // Whatever it was before, the watcher looks at it once now.
    if (t.queuedAt_ < 0) Queue(t);
    return first;
}

bool TransformWatch::Unwatch(Transform& t) {
    if (t.watch_ != this || t.watchCount_ == 0) return false;
    if (--t.watchCount_ > 0) return false;
    if (t.queuedAt_ >= 0) Dequeue(t);
    t.watch_ = nullptr;
    t.watchQuiet_ = false;
    const auto at = static_cast<size_t>(t.watchedAt_);
    watched_[at] = watched_.back();
    watched_[at]->watchedAt_ = static_cast<int32_t>(at);
    watched_.pop_back();
    t.watchedAt_ = -1;
    t.watchKey_ = -1;
    return true;
}

void TransformWatch::Queue(Transform& t) {
    // Characters are posed over the cores, and a bone may carry a body: jobs then queue their
    // bones in turns. The queue's order does not matter, the physics sorts what it takes.
    const bool shared = Jobs::parallel();
    if (shared)
        while (queueing_.test_and_set(std::memory_order_acquire)) {
        }
    t.queuedAt_ = static_cast<int32_t>(moved_.size());
    moved_.push_back(&t);
    if (shared) queueing_.clear(std::memory_order_release);
}

void TransformWatch::Dequeue(Transform& t) {
    const auto at = static_cast<size_t>(t.queuedAt_);
    moved_[at] = moved_.back();
    moved_[at]->queuedAt_ = static_cast<int32_t>(at);
    moved_.pop_back();
    t.queuedAt_ = -1;
}

void TransformWatch::SetQuiet(Transform& t, bool quiet) {
    if (t.watch_ != this || t.watchQuiet_ == quiet) return;
    t.watchQuiet_ = quiet;
    if (!quiet && t.queuedAt_ < 0) Queue(t);
}

void TransformWatch::Take(std::vector<Transform*>& out) {
    out.clear();
    out.swap(moved_);
    for (Transform* t : out) {
        t->queuedAt_ = -1;
        t->UpdateWorld();
    }
}

Transform::~Transform() {
    if (watch_) {
        watchCount_ = 1;
        watch_->Unwatch(*this);
    }
}

void Transform::MarkDirty() {
    if (dirty_) return;  // descendants of a dirty node are dirty already
    dirty_ = true;
    // A quiet one may stay dirty: whatever is watched below it is queued here, and cleaning
    // that cleans it too, so no later move stops at it unseen.
    if (watch_ && !watchQuiet_ && queuedAt_ < 0) watch_->Queue(*this);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    Mat4 local = math::TRS(localPos_, localRot_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
        unscaled_ = parent_->unscaled_ && localScale_ == Vec3(1);
    } else {
        world_ = local;
        worldRot_ = localRot_;
        unscaled_ = localScale_ == Vec3(1);
    }
    dirty_ = false;
}

// A node already dirty has every node below it dirty (cleaning works out the parents first), so
// a new local pose need only be seen by the watch: posing a skeleton from the hips down marks
// each bone once, not once for every bone above it.
void Transform::Moved() {
    if (dirty_) {
        if (watch_ && !watchQuiet_ && queuedAt_ < 0) watch_->Queue(*this);
        return;
    }
    MarkDirty();
}

// The same pose written again changes nothing, so nothing below is marked: characters are kept
// upright and on their paths every frame, mostly with what they already have.
void Transform::SetLocalPosition(const Vec3& p) {
    if (p == localPos_) return;
    localPos_ = p;
    Moved();
}
void Transform::SetLocalRotation(const Quat& q) {
    const Quat n = glm::normalize(q);
    if (n == localRot_) return;
    localRot_ = n;
    Moved();
}
void Transform::SetLocalScale(const Vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    Moved();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    const Quat n = glm::normalize(q);
    if (p == localPos_ && n == localRot_) return;
    localPos_ = p;
    localRot_ = n;
    Moved();
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

void Transform::SetPosition(const Vec3& p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    parent_->UpdateWorld();
    // Under parents without scale (pools, rigs) the inverse is a turn and a shift.
    if (parent_->unscaled_)
        SetLocalPosition(glm::inverse(parent_->worldRot_) * (p - Vec3(parent_->world_[3])));
    else
        SetLocalPosition(Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)));
}

void Transform::SetRotation(const Quat& q) {
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        SetLocalRotation(q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::ScaleProduct() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const { return Vec3(worldToLocal() * Vec4(v, 0.0f)); }

void Transform::Translate(const Vec3& d, Space space) {
    if (space == Space::World)
        SetPosition(position() + d);
    else
        SetPosition(position() + TransformDirection(d));
}

void Transform::Rotate(const Vec3& euler, Space space) {
    Quat q = math::Euler(euler);
    if (space == Space::Self)
        SetLocalRotation(localRot_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::AngleAxis(degrees, axis);
    Vec3 p = position();
    SetPosition(point + q * (p - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 wp{};
    Quat wr{};
    Vec3 ws{};
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    GameObject& go = gameObject();
    go.BeforeReparent();
    Detach();
    if (parent) Attach(parent);
    dirty_ = false;
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    go.AfterReparent();
}

void Transform::Attach(Transform* parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    ++root().hierarchyRevision_;
}

void Transform::Detach() {
    if (!parent_) return;
    ++root().hierarchyRevision_;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // A list left half empty gives its room back (a decal gone from a wall), so rooms stay
    // where the children are and the next wall to be hit finds one.
    if (sib.size() <= sib.capacity() / 2) ChildList(sib.begin(), sib.end()).swap(sib);
    parent_ = nullptr;
    ++hierarchyRevision_;  // a root of its own now
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin() + static_cast<long>(std::min(i, s.size())), this);
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

std::string Transform::Path() const {
    std::string p = gameObject().name();
    for (Transform* t = parent_; t; t = t->parent_) p = t->gameObject().name() + "/" + p;
    return p;
}

}  // namespace rescate
