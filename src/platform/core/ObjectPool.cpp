#include "platform/core/ObjectPool.h"

#include <algorithm>
#include <utility>

#include "platform/core/ChildRoom.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

void ObjectPool::Declare(const GameObject& templ, int ready, int most) {
    if (templ.pool_ < 0) {
        templ.pool_ = static_cast<int32_t>(entries_.size());
        Entry& e = entries_.emplace_back();
        e.templ = const_cast<GameObject*>(&templ);
        e.dormant.reserve(32);
    }
    Entry& e = entries_[static_cast<size_t>(templ.pool_)];
    e.ready = ready > 0 ? ready : 0;
    e.most = most > 0 ? most : 0;
    e.alive.reserve(static_cast<size_t>(e.most));
}

GameObject* ObjectPool::Take(const GameObject& templ) {
    if (templ.pool_ < 0) return nullptr;
    Entry& e = entries_[static_cast<size_t>(templ.pool_)];
    MakeReady(e, templ);  // a template declared after the scene loaded
    GameObject* go = nullptr;
    if (!e.dormant.empty()) {
        go = e.dormant.back();
        e.dormant.pop_back();
    } else if (e.most > 0 && e.made >= static_cast<size_t>(e.most)) {
        go = EndOldest(e);
    }
    if (go) NoteAlive(e, *go);
    return go;
}

void ObjectPool::NoteAlive(Entry& e, GameObject& go) {
    if (e.most <= 0) return;
    // Those that ended by their own means free their place.
    e.alive.erase(std::remove_if(e.alive.begin(), e.alive.end(), [](const Ref<GameObject>& r) { return !r; }),
                  e.alive.end());
    if (e.alive.size() < e.alive.capacity()) e.alive.emplace_back(&go);
}

GameObject* ObjectPool::EndOldest(Entry& e) {
    for (size_t i = 0; i < e.alive.size(); ++i) {
        GameObject* old = e.alive[i].get();
        // One already on its way out goes back at the end of the frame, not now.
        if (!old || old->destroying_) continue;
        e.alive.erase(e.alive.begin() + static_cast<long>(i));
        world_.DestroyImmediate(old);
        if (e.dormant.empty()) return nullptr;  // it no longer fitted its pool and was freed
        GameObject* go = e.dormant.back();
        e.dormant.pop_back();
        return go;
    }
    return nullptr;
}

void ObjectPool::MakeReady() {
    for (Entry& e : entries_)
        if (const GameObject* t = e.templ.get()) MakeReady(e, *t);
}

void ObjectPool::MakeReady(Entry& e, const GameObject& templ) {
    if (e.ready <= 0) return;
    const int n = std::exchange(e.ready, 0);
    if (e.dormant.capacity() < e.dormant.size() + static_cast<size_t>(n)) e.dormant.reserve(e.dormant.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        GameObject* clone = world_.CloneUnlisted(templ, nullptr, false);
        clone->name_ += "(Clone)";
        clone->pool_ = templ.pool_;
        // Storage a life needs (particle buffers) is taken now, not in the fight.
        map_.clear();
        Pair(templ, *clone);
        for (auto& [from, to] : map_)
            if (auto* b = dynamic_cast<Behaviour*>(to)) b->OnPoolReset();
        e.dormant.push_back(clone);
        ++e.made;
    }
    // Finding by name keeps a list per name: room for all of them alive at once.
    if (n > 0) world_.ReserveNames(*e.dormant.back(), e.dormant.size());
    // Each clone may be parented to a wall or a body in play (decals, blood), whose list of
    // children then grows: rooms for them all.
    size_t clones = 0;
    for (const Entry& x : entries_) clones += x.made;
    ChildRoom::MakeReady(clones);
}

void ObjectPool::Adopt(const GameObject& templ, GameObject& clone) {
    if (templ.pool_ < 0) Declare(templ, 0);
    clone.pool_ = templ.pool_;
    // Room for every clone to come back at once, taken now while the clone is made anyway:
    // its return in the fight then grows nothing.
    Entry& e = entries_[static_cast<size_t>(templ.pool_)];
    ++e.made;
    if (e.dormant.capacity() < e.made) e.dormant.reserve(std::max(e.made, 2 * e.dormant.capacity()));
    NoteAlive(e, clone);
}

// Walks template and clone side by side, noting each part's counterpart; false where they differ.
bool ObjectPool::Pair(const GameObject& t, GameObject& c) {
    size_t behaviours = 0;
    for (Behaviour* b : t.behaviours_) behaviours += b->destroying_ && !t.destroying_ ? 0 : 1;
    if (behaviours != c.behaviours_.size() || t.transform_.children().size() != c.transform_.children().size())
        return false;
    map_.emplace_back(&t, &c);
    size_t k = 0;
    for (Behaviour* b : t.behaviours_) {
        if (b->destroying_ && !t.destroying_) continue;
        Behaviour* nb = c.behaviours_[k++];
        if (nb->class_ != b->class_) return false;
        map_.emplace_back(b, nb);
    }
    for (size_t i = 0; i < t.transform_.children().size(); ++i)
        if (!Pair(t.transform_.children()[i]->gameObject(), c.transform_.children()[i]->gameObject())) return false;
    return true;
}

bool ObjectPool::Return(GameObject& root) {
    if (root.pool_ < 0 || static_cast<size_t>(root.pool_) >= entries_.size()) return false;
    Entry& e = entries_[static_cast<size_t>(root.pool_)];
    const GameObject* templ = e.templ.get();
    map_.clear();
    if (!templ || !Pair(*templ, root)) {
        if (e.made > 0) --e.made;  // the caller frees it
        return false;
    }
    Reset(root);
    e.dormant.push_back(&root);
    return true;
}

void ObjectPool::Reset(GameObject& root) {
    // New handles first: the fields copied below point inside the clone through its new ones.
    for (auto& [from, to] : map_) to->RenewHandle();
    for (auto& [from, to] : map_) {
        if (auto* t = dynamic_cast<const GameObject*>(from)) {
            auto& c = static_cast<GameObject&>(*to);
            if (&c == &root) {
                const std::string_view n = c.name_;
                if (!(n.size() == t->name_.size() + 7 && n.starts_with(t->name_) && n.ends_with("(Clone)")))
                    c.name_ = t->name_ + "(Clone)";
            } else if (c.name_ != t->name_) {
                c.name_ = t->name_;
            }
            c.tag_ = t->tag_;
            c.layer_ = t->layer_;
            c.activeSelf_ = t->activeSelf_;
            c.activeInHierarchy_ = false;
            c.destroying_ = false;
            c.dontDestroyOnLoad_ = false;
            c.listed_ = false;
            c.ForgetReceivers();
            const Transform& tt = t->transform_;
            c.transform_.SetLocalPositionAndRotation(tt.localPosition(), tt.localRotation());
            c.transform_.SetLocalScale(tt.localScale());
            continue;
        }
        auto& b = static_cast<Behaviour&>(*to);
        const auto& tb = static_cast<const Behaviour&>(*from);
        b.enabled_ = tb.enabled_;
        b.awoken_ = b.started_ = b.startQueued_ = b.destroying_ = b.live_ = b.enabledNotified_ = false;
    }
    CloneContext(map_).CopyFields();
    for (auto& [from, to] : map_)
        if (dynamic_cast<const Behaviour*>(from)) static_cast<Behaviour*>(to)->OnPoolReset();
}

void ObjectPool::Free(std::vector<GameObject*>& clones) {
    for (GameObject* go : clones) {
        go->pool_ = -1;
        world_.FreeTree(go);
    }
    clones.clear();
}

void ObjectPool::Drop(const GameObject& templ) {
    if (templ.pool_ < 0 || static_cast<size_t>(templ.pool_) >= entries_.size()) return;
    Entry& e = entries_[static_cast<size_t>(templ.pool_)];
    Free(e.dormant);
    e.made = 0;
    e.templ.reset();
    templ.pool_ = -1;
}

void ObjectPool::Clear() {
    for (Entry& e : entries_) {
        Free(e.dormant);
        if (GameObject* t = e.templ.get()) t->pool_ = -1;
    }
    entries_.clear();
}

size_t ObjectPool::Dormant(const GameObject& templ) const {
    if (templ.pool_ < 0 || static_cast<size_t>(templ.pool_) >= entries_.size()) return 0;
    return entries_[static_cast<size_t>(templ.pool_)].dormant.size();
}

}  // namespace rescate
