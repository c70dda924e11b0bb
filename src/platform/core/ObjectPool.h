#pragma once
// Dormant clones of pooled templates. Instantiating a pooled template takes one, already set
// back to the template's state; destroying the instance brings it back here instead of freeing
// it, under new handles, so whatever still refers to the last life reads empty.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace rescate {

class GameObject;
class World;

class ObjectPool {
public:
    explicit ObjectPool(World& world) : world_(world) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Gives `templ` a pool; its first instance finds `ready` clones made for the fight ahead.
    // With `most` > 0, no more than that many are alive at once: when all are, the oldest is
    // ended at once and its clone serves the new instance (an effect budget, as for decals).
    void Declare(const GameObject& templ, int ready, int most = 0);
    // Makes the clones still owed to every pool (a scene has loaded: its templates are whole).
    void MakeReady();
    // A dormant clone of `templ`, unlisted and inactive; null when none waits (and, for a pool
    // with a most, none could be freed by ending the oldest instance).
    GameObject* Take(const GameObject& templ);
    // A fresh clone of `templ` will come back to its pool when destroyed.
    void Adopt(const GameObject& templ, GameObject& clone);
    // Keeps a destroyed, unlisted instance for its next life. False when it no longer has its
    // template's shape (objects or behaviours added or taken away), or its template is gone:
    // the caller frees it.
    bool Return(GameObject& root);
    // Frees the dormant clones of a template that is going away, or of every template.
    void Drop(const GameObject& templ);
    void Clear();
    // Clones of `templ` waiting for their next life.
    size_t Dormant(const GameObject& templ) const;

private:
    struct Entry {
        Ref<GameObject> templ;
        std::vector<GameObject*> dormant;
        int ready = 0;  // clones still to make before the first instance
        size_t made = 0;  // clones made so far, the most that can be dormant at once
        int most = 0;     // alive at once, 0 for no bound
        std::vector<Ref<GameObject>> alive;  // with a most: instances, oldest first
    };
    void NoteAlive(Entry& e, GameObject& go);
    GameObject* EndOldest(Entry& e);
    bool Pair(const GameObject& t, GameObject& c);
    void MakeReady(Entry& e, const GameObject& templ);
    void Reset(GameObject& root);
    void Free(std::vector<GameObject*>& clones);

    World& world_;
    std::vector<Entry> entries_;
    std::vector<std::pair<const Object*, Object*>> map_;  // template part -> clone part, reused
};

}  // namespace rescate
