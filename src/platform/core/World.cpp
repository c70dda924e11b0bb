/*
 * Owns the game objects and behaviours of a running scene and drives them frame by frame. New
 * objects are built unlisted, then committed: entered in the object, tag and name indexes, marked
 * active and woken. Step then runs queued Starts, fixed steps, updates, coroutines and timers,
 * late updates and finally the queued destruction. Callbacks may create or destroy objects at
 * almost any point, so removal leaves null slots in the shared lists, and these are compacted at
 * set moments when no pass is walking them.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <chrono>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"

namespace rescate {

// A suspended coroutine. An empty handle marks a finished or stopped slot, which stays in place
// until RunCoroutines erases it. wakeAt matters for the two timed kinds, resumeFrame for None and
// NextFrame.
struct World::Running {
    Ref<Behaviour> owner;
    Co::Handle handle;
    double wakeAt = 0;  // game or real time, by kind
    WaitKind kind = WaitKind::None;
    int resumeFrame = 0;
};

// Carries either a callback or an object to destroy. A timer with neither is spent and gets swept
// at the end of the timer pass.
struct World::Timer {
    Ref<Behaviour> owner;
    // Tells a timer set without an owner from one whose owner has since been destroyed; the Ref
    // yields null in both cases, but only the second must not fire.
    bool hasOwner = false;
    double at = 0;
    bool realtime = false;
    std::function<void()> fn;
    Ref<GameObject> destroyTarget;
};

namespace {
// These values index lists_, kListBits and each behaviour's listIndex_, so the three must keep the
// same order.
enum { kUpdate = 0, kLate = 1, kFixed = 2 };
constexpr uint32_t kListBits[3] = {kCbUpdate, kCbLateUpdate, kCbFixedUpdate};
}  // namespace

World::World(WorldOptions options) : random_(options.seed) {
    std::string root = options.assetRoot.empty() ? AssetDatabase::DefaultRoot() : options.assetRoot;
    assets_ = std::make_unique<AssetDatabase>(*this, root);
#ifdef RESCATE_LEVEL_DIR
    assets_->AddGeneratedRoot(RESCATE_LEVEL_DIR);
#endif
    // The scene manager and the pool receive this world while its constructor is still running, so
    // their own constructors can count on assets_ but not on the members set further down.
    scenes_ = std::make_unique<SceneManager>(*this);
    pool_ = std::make_unique<ObjectPool>(*this);
    behaviourSection_ = profile_.Section("Behaviours");
    coroutineSection_ = profile_.Section("Coroutines");
    // Room is reserved up front so that ordinary play seldom has to grow these lists in the middle
    // of a frame.
    for (auto& l : lists_) l.reserve(1024);
    objects_.reserve(1024);
    startQueue_.reserve(256);
    destroyQueue_.reserve(256);
    pendingBehaviourDestroys_.reserve(256);
    behaviourDestroyBatch_.reserve(256);
    coroutines_.reserve(64);
    timers_.reserve(64);
}

World::~World() {
    // Changes how the trees below are taken down: DestroyTreeNow skips the separate Deactivate
    // pass and FreeTree deletes pooled instances instead of handing them back to the pool.
    tearingDown_ = true;
    for (auto& c : coroutines_)
        if (c.handle) c.handle.destroy();
    coroutines_.clear();
    timers_.clear();
    // Scene objects first (their OnDestroy may still talk to systems), then templates.
    std::vector<GameObject*> roots = RootObjects();
    // RootObjects returned a copy, so the slots that FreeTree sets to null in objects_ do not
    // disturb this loop. The next loop takes parentless objects that are still listed afterwards.
    for (GameObject* r : roots) DestroyTreeNow(*r);
    for (GameObject* go : objects_)
        if (go && !go->transform().parent()) DestroyTreeNow(*go);
    objects_.clear();
    tagged_.clear();
    named_.clear();
    pool_->Clear();
    assets_->Clear();
    systems_.clear();
    systemIndex_.clear();
    systemSections_.clear();
}

// ---------------------------------------------------------------------------------------------
// Creation

GameObject* World::CreateUnlisted(std::string name, Transform* parent, bool prototype) {
    // Making an object asks the heap anyway: the rooms kept for the fight's children are made
    // whole again here, not in the fight.
    ChildRoom::Refill();
    // The object is in no index and nothing on it has woken. Whoever asked for it must pass it on
    // to Commit, keep it as a template, or let it go through Discard.
    GameObject* go = new GameObject(*this, std::move(name));
    go->prototype_ = prototype;
    if (parent) go->transform_.Attach(parent);
    return go;
}

Behaviour* World::CreateBehaviour(GameObject& go, const ClassInfo& cls) {
    // Null is the answer for a class that is not a behaviour or has no factory. CloneTree can do
    // without a check because the class it passes has already been through here.
    if (cls.kind != ClassKind::Behaviour || !cls.create) return nullptr;
    Behaviour* b = static_cast<Behaviour*>(cls.create());
    b->owner_ = &go;
    b->class_ = &cls;
    b->handlerMask_ = cls.handlerMask;
    // Points into the ClassInfo's own storage, so the ClassInfo must outlive the behaviour and its
    // handler list must not be changed once behaviours exist.
    b->handlerTable_ = cls.handlers.data();
    b->handlerCount_ = static_cast<uint32_t>(cls.handlers.size());
    go.behaviours_.push_back(b);
    // The set of behaviours on the object has changed, so what it remembers about message
    // receivers no longer holds. The same call follows each removal.
    go.ForgetReceivers();
    return b;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    GameObject* go = CreateUnlisted(std::move(name), parent ? &parent->transform() : nullptr, false);
    // A child added to a template becomes part of the template: it is not listed, so searches do
    // not find it, and it does not wake.
    if (parent && parent->prototype_) {
        go->prototype_ = true;
        return go;
    }
    Commit(*go);
    return go;
}

// Enters a tree into the indexes, parents before children. Objects already listed keep their
// index, so a second call over the same tree adds only what is new.
void World::ListTree(GameObject& go) {
    if (!go.listed_) {
        go.listed_ = true;
        // The index is set before IndexTag runs, because that call sorts by it.
        go.objectIndex_ = objects_.size();
        objects_.push_back(&go);
        IndexTag(go);
        IndexName(go);
    }
    for (Transform* c : go.transform_.children_) ListTree(c->gameObject());
}

// Listing comes before waking, so an Awake can already find its own tree by name or tag. Under an
// inactive parent the tree is listed but stays asleep until ActivationChanged finds the parent
// active.
void World::Commit(GameObject& root) {
    ListTree(root);
    Transform* p = root.transform_.parent_;
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    if (parentActive && root.activeSelf_) Activate(root);
}

// For trees that were never woken: it goes straight to FreeTree, so neither OnDisable nor
// OnDestroy is called.
void World::Discard(GameObject* root) {
    if (!root) return;
    root->transform_.Detach();
    FreeTree(root);
}

// Copies the structure and plain settings, parent first, and records each source with its copy in
// the map. Behaviours are created but their fields are left for CloneUnlisted to fill in.
GameObject* World::CloneTree(const GameObject& src, Transform* parent, bool prototype,
                             std::vector<std::pair<const Object*, Object*>>& map) {
    GameObject* dst = CreateUnlisted(src.name_, parent, prototype);
    map.emplace_back(&src, dst);
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.localPos_ = src.transform_.localPos_;
    dst->transform_.localRot_ = src.transform_.localRot_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    for (Behaviour* b : src.behaviours_) {
        // Leaves out a behaviour that is being removed on its own. When the whole object is being
        // destroyed, MarkDestroying has flagged its behaviours too, and they are still copied;
        // otherwise the clone would come out without any.
        if (b->destroying_ && !src.destroying_) continue;
        Behaviour* nb = CreateBehaviour(*dst, *b->class_);
        nb->enabled_ = b->enabled_;
        map.emplace_back(b, nb);
    }
    for (Transform* c : src.transform_.children_) CloneTree(c->gameObject(), &dst->transform_, prototype, map);
    return dst;
}

GameObject* World::CloneUnlisted(const GameObject& original, Transform* parent, bool prototype) {
    std::vector<std::pair<const Object*, Object*>> map;
    map.reserve(32);
    GameObject* root = CloneTree(original, parent, prototype, map);
    // Waits until the whole tree is in the map, so that a source object can be looked up whatever
    // the order in which the copies were made.
    CloneContext(map).CopyFields();
    return root;
}

// Only templates marked as pooled use the pool. A dormant instance is preferred; if the pool has
// none to give, a fresh clone is made and adopted. Either way the result still has to be committed
// by the caller.
GameObject* World::InstanceOf(const GameObject& original) {
    const bool pooled = original.prototype_ && original.pooled_;
    if (pooled)
        if (GameObject* go = pool_->Take(original)) return go;
    GameObject* root = CloneUnlisted(original, nullptr, false);
    root->name_ += "(Clone)";
    if (pooled) pool_->Adopt(original, *root);
    return root;
}

bool World::SetPooled(GameObject& templ, bool pooled, int ready, int most) {
    if (!templ.prototype_) return false;
    // Governs where InstanceOf looks from now on. Instances already handed out are still offered
    // to the pool when freed, because FreeTree goes by their own pool_ index.
    templ.pooled_ = pooled;
    if (pooled) pool_->Declare(templ, ready, most);
    return true;
}

size_t World::PooledDormant(const GameObject& templ) const { return pool_->Dormant(templ); }

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* root = InstanceOf(original);
    root->transform_.dirty_ = true;
    if (parent) {
        // Keep the template's local values under the new parent.
        root->transform_.Attach(parent);
        root->transform_.dirty_ = false;
        root->transform_.MarkDirty();
    }
    Commit(*root);
    return root;
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    GameObject* root = InstanceOf(original);
    if (parent) root->transform_.Attach(parent);
    root->transform_.dirty_ = false;
    root->transform_.MarkDirty();
    // The pose is set after attaching, which could otherwise alter it, and before Commit, so that
    // Awake already sees the object in its place.
    root->transform_.SetPositionAndRotation(position, rotation);
    Commit(*root);
    return root;
}

// ---------------------------------------------------------------------------------------------
// Activation

std::vector<GameObject*>& World::Scratch() {
    // Each nesting level has its own vector, kept for reuse with its capacity. Outer callers go on
    // using theirs while a nested call adds another, so growing scratch_ must not move its
    // existing elements.
    if (scratch_.size() <= scratchDepth_) scratch_.emplace_back().reserve(64);
    auto& v = scratch_[scratchDepth_++];
    v.clear();
    return v;
}

// Must be called once for each Scratch, innermost first. The contents are left alone, since the
// next Scratch at that depth clears them.
void World::ReleaseScratch() { --scratchDepth_; }

// Flags the whole tree before anything wakes, so an Awake sees its parents and children as active
// already. An object with activeSelf_ off cuts off its entire branch. Objects already active are
// passed over, so a root given twice wakes once.
void World::MarkActive(GameObject& go, std::vector<GameObject*>& woke) {
    if (go.prototype_ || go.activeInHierarchy_ || !go.activeSelf_ || !go.listed_) return;
    go.activeInHierarchy_ = true;
    woke.push_back(&go);
    for (Transform* c : go.transform_.children_) MarkActive(c->gameObject(), woke);
}

void World::WakeMarked(std::vector<GameObject*>& woke) {
    // Index loops throughout: Awake and OnEnable may create, add or deactivate.
    for (size_t k = 0; k < woke.size(); ++k) {
        GameObject& go = *woke[k];
        for (size_t i = 0; i < go.behaviours_.size(); ++i) {
            if (!go.activeInHierarchy_) break;  // something deactivated us
            Behaviour* b = go.behaviours_[i];
            // Passes over a behaviour marked for destruction only if it has had its Awake; one
            // that has not woken yet still goes through the steps below.
            if (b->destroying_ && b->awoken_) continue;
            if (!b->awoken_) {
                // Set before the call, so that Awake switching its own object off and on cannot
                // bring about a second Awake. enabledNotified_ guards OnEnable in the same way.
                b->awoken_ = true;
                b->Awake();
                if (!go.activeInHierarchy_) break;
            }
            if (b->enabled_ && !b->enabledNotified_) {
                b->enabledNotified_ = true;
                b->OnEnable();
                if (!go.activeInHierarchy_) break;
            }
            b->Refresh();
        }
    }
}

void World::Activate(GameObject& go) {
    auto& woke = Scratch();
    MarkActive(go, woke);
    WakeMarked(woke);
    ReleaseScratch();
}

// Wakes a group as one: all roots are listed, then marked, and only then does the first Awake run.
// An Awake in the first root can therefore find an active object in the last one, which separate
// Commit calls would not allow.
void World::CommitMany(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) ListTree(*r);
    auto& woke = Scratch();
    for (GameObject* r : roots) {
        Transform* p = r->transform_.parent_;
        if (!p || p->gameObject().activeInHierarchy_) MarkActive(*r, woke);
    }
    WakeMarked(woke);
    ReleaseScratch();
}

void World::NotifySceneLoaded() {
    pool_->MakeReady();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneLoaded();
}

void World::Deactivate(GameObject& go) {
    if (!go.activeInHierarchy_) return;
    // Cleared before the callbacks, so an OnDisable that leads back here for the same object
    // returns at once.
    go.activeInHierarchy_ = false;
    // Index loops again, because OnDisable may add or remove behaviours and children while they
    // are being walked.
    for (size_t i = 0; i < go.behaviours_.size(); ++i) {
        Behaviour* b = go.behaviours_[i];
        if (b->enabledNotified_) {
            b->enabledNotified_ = false;
            b->OnDisable();
        }
        b->Refresh();
        StopCoroutines(*b);
    }
    for (size_t i = 0; i < go.transform_.children_.size(); ++i)
        Deactivate(go.transform_.children_[i]->gameObject());
}

// Acts only where the wanted state differs from the present one. Setting activeSelf_ under an
// inactive parent, for instance, changes nothing now; the object wakes along with the parent.
void World::ActivationChanged(GameObject& go) {
    Transform* p = go.transform_.parent_;
    bool shouldBeActive = go.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (shouldBeActive && !go.activeInHierarchy_)
        Activate(go);
    else if (!shouldBeActive && go.activeInHierarchy_)
        Deactivate(go);
}

// Expects enabled_ to hold the new value already. On an inactive object nothing happens here, as
// WakeMarked reads enabled_ later. Unlike Deactivate, switching a behaviour off does not stop its
// coroutines.
void World::BehaviourEnabledChanged(Behaviour& b) {
    GameObject& go = *b.owner_;
    if (!go.activeInHierarchy_) return;
    if (b.enabled_) {
        if (!b.awoken_) {
            b.awoken_ = true;
            b.Awake();
        }
        if (!b.enabledNotified_) {
            b.enabledNotified_ = true;
            b.OnEnable();
        }
    } else if (b.enabledNotified_) {
        b.enabledNotified_ = false;
        b.OnDisable();
    }
    b.Refresh();
}

void World::ListBehaviour(Behaviour& b) {
    for (int k = 0; k < 3; ++k) {
        // A listIndex_ of -1 means not in that list. The check for 0 or more prevents double
        // entries, which would run the behaviour twice a frame.
        if (!(b.class_->callbacks & kListBits[k]) || b.listIndex_[k] >= 0) continue;
        b.listIndex_[k] = static_cast<int32_t>(lists_[k].size());
        lists_[k].push_back(&b);
    }
}

void World::UnlistBehaviour(Behaviour& b) {
    for (int k = 0; k < 3; ++k) {
        if (b.listIndex_[k] < 0) continue;
        // Leaves a hole rather than erasing, since RunList may be walking this list and later
        // entries must not shift under its index.
        lists_[k][static_cast<size_t>(b.listIndex_[k])] = nullptr;
        b.listIndex_[k] = -1;
        listsDirty_ = true;
    }
}

// Closes the holes and keeps the order: [A, null, B] becomes [A, B], with B's index going from 2
// to 1. It must not run while RunList is walking a list, as that loop holds on to its starting
// length.
void World::CompactLists() {
    if (!listsDirty_) return;
    for (int k = 0; k < 3; ++k) {
        auto& l = lists_[k];
        size_t w = 0;
        for (size_t r = 0; r < l.size(); ++r) {
            if (!l[r]) continue;
            l[w] = l[r];
            l[w]->listIndex_[k] = static_cast<int32_t>(w);
            ++w;
        }
        l.resize(w);
    }
    listsDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::MarkDestroying(GameObject& go) {
    go.destroying_ = true;
    for (Behaviour* b : go.behaviours_) b->destroying_ = true;
    for (Transform* c : go.transform_.children_) MarkDestroying(c->gameObject());
}

void World::Destroy(GameObject* go, float delay) {
    if (!go || go->destroying_) return;
    if (go->prototype_) {
        Log::Error("Destroying templates is not permitted: " + go->name());
        return;
    }
    if (delay > 0) {
        Timer t;
        // Delays count in game time, so they stretch with timeScale and stand still when it is 0.
        // The object is not flagged yet: it lives on normally and may be destroyed sooner, in
        // which case the timer finds its Ref empty.
        t.at = time_.time + delay;
        t.destroyTarget = go;
        timers_.push_back(std::move(t));
        return;
    }
    MarkDestroying(*go);
    destroyQueue_.push_back(go);
}

// The behaviour stays in place until ProcessDestroyQueue reaches it later in the frame. The flag
// keeps it from being queued twice.
void World::Destroy(Behaviour* b) {
    if (!b || b->destroying_) return;
    b->destroying_ = true;
    pendingBehaviourDestroys_.push_back(b);
}

void World::DestroyImmediate(GameObject* go) {
    if (!go) return;
    if (go->prototype_) {
        Log::Error("Destroying templates is not permitted: " + go->name());
        return;
    }
    MarkDestroying(*go);
    DestroyTreeNow(*go);
}

void World::DestroyImmediate(Behaviour* b) {
    if (!b) return;
    b->destroying_ = true;
    GameObject& go = *b->owner_;
    // OnDisable goes only to a behaviour that had its OnEnable, and OnDestroy only to one that had
    // its Awake, so the callbacks stay in pairs.
    if (b->enabledNotified_) {
        b->enabledNotified_ = false;
        b->OnDisable();
    }
    if (b->awoken_) b->OnDestroy();
    StopCoroutines(*b);
    CancelInvokes(*b);
    // Every list that holds a plain pointer to the behaviour has to drop it before the delete
    // below.
    UnlistBehaviour(*b);
    auto& v = go.behaviours_;
    v.erase(std::remove(v.begin(), v.end(), b), v.end());
    go.ForgetReceivers();
    delete b;
}

void World::DestroyTreeNow(GameObject& go) {
    MarkDestroying(go);
    // In normal play the whole tree receives OnDisable before the first OnDestroy. During teardown
    // the loop below gives each behaviour both, one straight after the other.
    if (!tearingDown_) Deactivate(go);
    // OnDestroy, parent first, for behaviours that woke.
    // Scratch by depth: an OnDestroy may destroy something else at once.
    std::vector<GameObject*>& stack = Scratch();
    stack.push_back(&go);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (size_t i = 0; i < g->behaviours_.size(); ++i) {
            Behaviour* b = g->behaviours_[i];
            if (tearingDown_ && b->enabledNotified_) {
                b->enabledNotified_ = false;
                b->OnDisable();
            }
            if (b->awoken_) {
                // Cleared first, so that OnDestroy is not sent again if this tree is reached a
                // second time, and so that a pooled object gets a fresh Awake on its next use.
                b->awoken_ = false;
                b->OnDestroy();
            }
            StopCoroutines(*b);
            CancelInvokes(*b);
        }
        // Pushed in reverse, so the first child comes off the stack first. With children A and B
        // the stack receives B, then A; A and all its descendants are handled before B.
        for (auto it = g->transform_.children_.rbegin(); it != g->transform_.children_.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    ReleaseScratch();
    go.transform_.Detach();
    // The end of the tree's life in the world, but not always of its memory: FreeTree may give a
    // pooled instance back to the pool instead of deleting it.
    FreeTree(&go);
}

// Takes a tree out of every list without freeing it. With listed_ cleared, the next Commit enters
// it as if it were new, at the end of objects_.
void World::UnlistTree(GameObject& go) {
    for (Behaviour* b : go.behaviours_) UnlistBehaviour(*b);
    if (go.listed_ && go.objectIndex_ < objects_.size() && objects_[go.objectIndex_] == &go) {
        // Both indexes are left while objectIndex_, tag and name still match what was entered,
        // since the tag entry is looked up by that index.
        UnindexTag(go, go.tag_);
        UnindexName(go);
        objects_[go.objectIndex_] = nullptr;
        objectsDirty_ = true;
    }
    go.listed_ = false;
    for (Transform* c : go.transform_.children_) UnlistTree(c->gameObject());
}

// Creates missing name lists and raises capacity only, so searches see no difference. With 3
// entries and an extra of 20, the list gets room for at least 23.
void World::ReserveNames(const GameObject& root, size_t extra) {
    std::vector<GameObject*>& list = named_[root.name_];
    if (list.capacity() < list.size() + extra) list.reserve(list.size() + extra);
    for (Transform* c : root.transform_.children_) ReserveNames(c->gameObject(), extra);
}

bool World::ReturnToPool(GameObject& root) {
    UnlistTree(root);
    if (pool_->Return(root)) return true;
    // The pool refused it, so the tie is cut and FreeTree goes on to delete the tree like any
    // other.
    root.pool_ = -1;
    return false;
}

// Frees a tree whose callbacks have been dealt with already. A template first has the pool drop
// what it holds for it; a pooled instance is offered back and, if accepted, stays alive.
void World::FreeTree(GameObject* go) {
    if (go->pool_ >= 0) {
        if (go->prototype_) pool_->Drop(*go);
        else if (!tearingDown_ && ReturnToPool(*go)) return;
    }
    for (Transform* c : go->transform_.children_) {
        // The link is cut by hand so that children_ stays unchanged while it is being walked. A
        // child that belongs to a pool of its own can go back there separately.
        c->parent_ = nullptr;
        FreeTree(&c->gameObject());
    }
    go->transform_.children_.clear();
    for (Behaviour* b : go->behaviours_) {
        UnlistBehaviour(*b);
        delete b;
    }
    go->behaviours_.clear();
    go->ForgetReceivers();
    if (go->listed_ && go->objectIndex_ < objects_.size() && objects_[go->objectIndex_] == go) {
        UnindexTag(*go, go->tag_);
        UnindexName(*go);
        objects_[go->objectIndex_] = nullptr;
        objectsDirty_ = true;
    }
    delete go;
}

void World::ProcessDestroyQueue() {
    // Destroys asked for during OnDestroy are handled in the same pass.
    while (!destroyQueue_.empty() || !pendingBehaviourDestroys_.empty()) {
        destroyBatch_.clear();
        // The batch is swapped out, so new requests made by OnDestroy land in an empty queue and
        // the loop takes them on its next round. Objects go before single behaviours.
        destroyBatch_.swap(destroyQueue_);
        for (auto& r : destroyBatch_)
            if (GameObject* go = r.get()) DestroyTreeNow(*go);
        behaviourDestroyBatch_.clear();
        behaviourDestroyBatch_.swap(pendingBehaviourDestroys_);
        for (auto& r : behaviourDestroyBatch_)
            if (Behaviour* b = r.get()) DestroyImmediate(b);  // it may have gone with its object
        // The two lists of each kind swap: each keeps the room the other grew to.
        if (destroyQueue_.capacity() < std::max<size_t>(256, destroyBatch_.capacity()))
            destroyQueue_.reserve(std::max<size_t>(256, destroyBatch_.capacity()));
        if (pendingBehaviourDestroys_.capacity() < behaviourDestroyBatch_.capacity())
            pendingBehaviourDestroys_.reserve(behaviourDestroyBatch_.capacity());
    }
    if (objectsDirty_) {
        // Up to the first gap nothing moves, and nothing there is touched: what goes is mostly
        // the frame's own shots and sparks, near the end.
        size_t w = 0;
        while (w < objects_.size() && objects_[w]) ++w;
        for (size_t r = w; r < objects_.size(); ++r) {
            if (!objects_[r]) continue;
            objects_[w] = objects_[r];
            objects_[w]->objectIndex_ = w;
            ++w;
        }
        objects_.resize(w);
        objectsDirty_ = false;
    }
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Marks the root, because UnloadSceneObjects looks at roots only; asking for a child therefore
    // keeps its whole tree.
    go->transform_.root().gameObject().dontDestroyOnLoad_ = true;
}

void World::UnloadSceneObjects() {
    // Systems hear of it while the scene's objects still exist. Afterwards the queue is emptied,
    // so that destroys requested during the unload do not linger into the next scene.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloading();
    std::vector<GameObject*> roots = RootObjects();
    for (GameObject* r : roots)
        if (!r->dontDestroyOnLoad_) DestroyTreeNow(*r);
    ProcessDestroyQueue();
    CompactLists();
}

// ---------------------------------------------------------------------------------------------
// Finding

GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        bool absolute = nameOrPath.front() == '/';
        if (absolute) nameOrPath.remove_prefix(1);
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        // For "/Level/Door/Handle" the root name is "Level" and the rest is "Door/Handle". Without
        // the leading slash, roots are still tried first, then objects at any depth. A match that
        // is inactive is passed over and the search goes on.
        std::string_view rest = nameOrPath.substr(slash + 1);
        for (GameObject* go : objects_) {
            if (!go || go->transform_.parent_ || go->name_ != rootName) continue;
            Transform* t = go->transform_.Find(rest);
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
        if (absolute) return nullptr;
        // Relative path: any object whose name starts the path.
        for (GameObject* go : objects_) {
            if (!go || go->name_ != rootName) continue;
            Transform* t = go->transform_.Find(rest);
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
        return nullptr;
    }
    const auto list = named_.find(nameOrPath);
    if (list == named_.end()) return nullptr;
    GameObject* first = nullptr;
    for (GameObject* go : list->second)
        if (go->activeInHierarchy_ && (!first || go->objectIndex_ < first->objectIndex_)) first = go;
    return first;
}

GameObject* World::FindWithTag(Name tag) const {
    if (tag != tags::Untagged()) {
        if (const std::vector<GameObject*>* list = TagList(tag))
            for (GameObject* go : *list)
                if (go->activeInHierarchy_) return go;
        return nullptr;
    }
    // Untagged objects are kept out of the tag index, so asking for that tag means walking them
    // all.
    for (GameObject* go : objects_)
        if (go && go->activeInHierarchy_ && go->tag_ == tag) return go;
    return nullptr;
}

void World::FindGameObjectsWithTag(Name tag, std::vector<GameObject*>& out) const {
    if (tag != tags::Untagged()) {
        if (const std::vector<GameObject*>* list = TagList(tag))
            for (GameObject* go : *list)
                if (go->activeInHierarchy_) out.push_back(go);
        return;
    }
    for (GameObject* go : objects_)
        if (go && go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
}

// Searches by tag walk the few objects of that tag, not every object of the level.
std::vector<GameObject*>* World::TagList(Name tag) {
    for (auto& [t, list] : tagged_)
        if (t == tag) return &list;
    return nullptr;
}

const std::vector<GameObject*>* World::TagList(Name tag) const {
    for (const auto& [t, list] : tagged_)
        if (t == tag) return &list;
    return nullptr;
}

void World::IndexTag(GameObject& go) {
    if (go.tag_ == tags::Untagged()) return;
    std::vector<GameObject*>* list = TagList(go.tag_);
    // Adding a tag may move the other lists inside tagged_, so a pointer from TagList should not
    // be kept across this call.
    if (!list) list = &tagged_.emplace_back(go.tag_, std::vector<GameObject*>{}).second;
    // Kept in the order of objects_: newly listed objects come last, a retagged one goes to its place.
    auto at = std::lower_bound(list->begin(), list->end(), go.objectIndex_,
                               [](const GameObject* a, size_t index) { return a->objectIndex_ < index; });
    list->insert(at, &go);
}

void World::UnindexTag(GameObject& go, Name tag) {
    if (tag == tags::Untagged()) return;
    std::vector<GameObject*>* list = TagList(tag);
    if (!list) return;
    // The binary search relies on objectIndex_ being the one the object was entered under or
    // shifted to by compaction. The identity check after it makes removing an absent object
    // harmless.
    auto at = std::lower_bound(list->begin(), list->end(), go.objectIndex_,
                               [](const GameObject* a, size_t index) { return a->objectIndex_ < index; });
    if (at != list->end() && *at == &go) list->erase(at);
}

// Unordered, each object knowing its place, so a level's thousand "Hips" come and go at once;
// a search takes the earliest listed of them, as a walk of every object would.
void World::IndexName(GameObject& go) {
    std::vector<GameObject*>& list = named_[go.name_];
    go.nameSlot_ = list.size();
    list.push_back(&go);
}

void World::UnindexName(GameObject& go) {
    const auto found = named_.find(go.name_);
    if (found == named_.end()) return;
    std::vector<GameObject*>& list = found->second;
    const size_t at = go.nameSlot_;
    if (at >= list.size() || list[at] != &go) return;
    // The last entry fills the gap and learns its new slot: removing slot 1 of [A, B, C] gives [A,
    // C], with C now at 1. Removing the last entry just writes it onto itself before the pop.
    list[at] = list.back();
    list[at]->nameSlot_ = at;
    list.pop_back();  // an emptied list stays: the next clone of that name fills it without allocating
}

// Expects go.tag_ to hold the new tag already; the old one is passed in because it can no longer
// be read from the object.
void World::Retagged(GameObject& go, Name old) {
    UnindexTag(go, old);
    IndexTag(go);
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> r;
    for (GameObject* go : objects_)
        if (go && !go->transform_.parent_) r.push_back(go);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool World::SendMessage(GameObject& target, Name msg, const Arg& arg, bool requireReceiver) {
    return target.SendMessage(msg, arg, requireReceiver);
}

bool World::SendMessageUpwards(GameObject& from, Name msg, const Arg& arg, bool requireReceiver) {
    bool answered = false;
    Ref<GameObject> cur = &from;
    while (GameObject* go = cur.get()) {
        Transform* p = go->transform_.parent_;
        // The parent is noted before delivery, as a handler may destroy or reparent the object.
        // The walk follows the chain as it stood then, and ends if the noted parent is gone by its
        // turn.
        Ref<GameObject> next = p ? &p->gameObject() : nullptr;
        answered |= go->DeliverHere(msg, arg);
        cur = next;
    }
    if (!answered && requireReceiver)
        Log::Error("SendMessage " + msg.str() + " has no receiver!");
    return answered;
}

// ---------------------------------------------------------------------------------------------
// Coroutines and timers

void World::StartCoroutine(Behaviour& owner, Co co) {
    // From here the handle belongs to this function, so each way out must destroy it or store it
    // in coroutines_.
    Co::Handle h = co.release();
    if (!h) return;
    if (!owner.owner_->activeInHierarchy_) {
        Log::Warn("Coroutine couldn't be started because the game object '" + owner.owner_->name() +
                  "' is inactive!");
        h.destroy();
        return;
    }
    h.promise().kind = WaitKind::None;
    // The first stretch runs at once, inside the caller. A coroutine that finishes without waiting
    // never enters the list.
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    Running r;
    r.owner = &owner;
    r.handle = h;
    r.kind = h.promise().kind;
    r.wakeAt = r.kind == WaitKind::RealSeconds ? time_.unscaledTime + h.promise().seconds
                                                : time_.time + h.promise().seconds;
    // frameCount rises at the end of Step, so a coroutine started in Update of frame 10 resumes in
    // frame 11, even though RunCoroutines still runs in frame 10. A wait of 0 seconds, by
    // contrast, is already due in that later pass.
    r.resumeFrame = time_.frameCount + 1;
    coroutines_.push_back(std::move(r));
}

void World::StopCoroutines(const Behaviour& owner) {
    for (auto& c : coroutines_) {
        if (c.handle && c.owner.get() == &owner) {
            c.handle.destroy();
            // The slot is emptied but not erased, which keeps the other indexes steady; the next
            // RunCoroutines removes it.
            c.handle = {};
        }
    }
}

size_t World::runningCoroutines() const {
    size_t n = 0;
    for (auto& c : coroutines_)
        if (c.handle) ++n;
    return n;
}

void World::Invoke(Behaviour* owner, std::function<void()> fn, float seconds, bool realtime) {
    Timer t;
    t.owner = owner;
    t.hasOwner = owner != nullptr;
    t.realtime = realtime;
    // The clock is chosen once, here; RunCoroutines compares against the same one. Realtime timers
    // keep running while timeScale is 0.
    t.at = (realtime ? time_.unscaledTime : time_.time) + seconds;
    t.fn = std::move(fn);
    timers_.push_back(std::move(t));
}

void World::CancelInvokes(const Behaviour& owner) {
    for (auto& t : timers_)
        if (t.hasOwner && t.owner.get() == &owner) t.fn = nullptr;
}

void World::RunCoroutines() {
    // Timers first, in the order they were set. New timers set by a callback wait for a later pass.
    size_t n = timers_.size();
    bool anyDone = false;
    for (size_t i = 0; i < n; ++i) {
        Timer& t = timers_[i];
        double now = t.realtime ? time_.unscaledTime : time_.time;
        if (!t.fn && t.destroyTarget.unset()) {
            anyDone = true;
            continue;
        }
        // The small margin absorbs rounding: a timer due at 1.0 fires at 0.9999995 rather than a
        // whole frame later.
        if (now + 1e-6f < t.at) continue;
        if (!t.destroyTarget.unset()) {
            // This only queues the object; it goes in ProcessDestroyQueue, after the late updates
            // of the same frame.
            if (GameObject* go = t.destroyTarget.get()) Destroy(go);
            t.destroyTarget.reset();
        } else {
            // Moved out before the call, because the callback may set new timers and so move the
            // vector; t is not touched afterwards. The explicit null matters since a moved-from
            // function need not be empty, and the sweep tests for that.
            auto fn = std::move(t.fn);
            t.fn = nullptr;
            // A timer that falls due while its owner is inactive is dropped, not put off until the
            // owner is active again.
            bool ownerOk = !t.hasOwner || (t.owner.get() && t.owner->gameObject().activeInHierarchy());
            if (ownerOk && fn) fn();
        }
        anyDone = true;
    }
    if (anyDone)
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const Timer& t) { return !t.fn && t.destroyTarget.unset(); }),
                      timers_.end());

    // Coroutines started during this pass lie beyond m and wait for the next one.
    size_t m = coroutines_.size();
    bool anyFinished = false;
    for (size_t i = 0; i < m; ++i) {
        Running& r = coroutines_[i];
        if (!r.handle) {
            anyFinished = true;
            continue;
        }
        Behaviour* owner = r.owner.get();
        if (!owner || owner->destroying_) {
            r.handle.destroy();
            r.handle = {};
            anyFinished = true;
            continue;
        }
        bool ready = false;
        switch (r.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: ready = time_.frameCount >= r.resumeFrame; break;
            case WaitKind::Seconds: ready = time_.time + 1e-6f >= r.wakeAt; break;
            case WaitKind::RealSeconds: ready = time_.unscaledTime + 1e-6f >= r.wakeAt; break;
            // The condition is asked again on every pass, and may be asked in the very frame the
            // wait began.
            case WaitKind::Until: ready = r.handle.promise().until && r.handle.promise().until(); break;
        }
        if (!ready) continue;
        Co::Handle h = r.handle;
        // Reset, so that a suspension which sets no kind of its own counts as a wait for the next
        // frame, not as a repeat of the previous wait.
        h.promise().kind = WaitKind::None;
        h.resume();
        // The vector may have grown inside resume.
        Running& rr = coroutines_[i];
        if (!rr.handle) {  // stopped from inside
            anyFinished = true;
            continue;
        }
        if (h.done()) {
            h.destroy();
            rr.handle = {};
            anyFinished = true;
            continue;
        }
        rr.kind = h.promise().kind;
        // Counted from now, not from the moment the last wait was due. A loop of one-second waits
        // that wakes at 11.01 instead of 11.0 is next due at 12.01.
        rr.wakeAt = rr.kind == WaitKind::RealSeconds ? time_.unscaledTime + h.promise().seconds
                                                      : time_.time + h.promise().seconds;
        rr.resumeFrame = time_.frameCount + 1;
    }
    if (anyFinished)
        coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                         [](const Running& r) { return !r.handle; }),
                          coroutines_.end());
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunStarts() {
    // Starts may create objects whose Starts join this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i].get();
        if (!b) continue;
        // Cleared even when Start is not run, so a behaviour that is not live at its turn can be
        // queued again later.
        b->startQueued_ = false;
        if (b->started_ || !b->live_) continue;
        b->started_ = true;
        b->Start();
        // Listing waits until Start has returned, so a new behaviour gets no update before its
        // Start. If Start switched it off, it is not listed here.
        if (b->live_) ListBehaviour(*b);
    }
    startQueue_.clear();
}

void World::RunList(int which) {
    auto& l = lists_[which];
    const size_t n = l.size();  // behaviours listed during the pass start next frame
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = l[i];
        if (!b) continue;
        switch (which) {
            case kUpdate: b->Update(); break;
            case kLate: b->LateUpdate(); break;
            default: b->FixedUpdate(); break;
        }
    }
}

void World::RunFixedStep() {
    time_.inFixedStep = true;
    float saved = time_.deltaTime;
    // Code that reads deltaTime inside a fixed step gets the fixed step length; the frame's own
    // value is put back afterwards.
    time_.deltaTime = time_.fixedDeltaTime;
    {
        ProfileScope timed(profile_, behaviourSection_);
        RunList(kFixed);
    }
    const float dt = time_.fixedDeltaTime;
    EachSystem([dt](WorldSystem& s) { s.OnFixedStep(dt); });
    time_.fixedTime += time_.fixedDeltaTime;
    time_.deltaTime = saved;
    time_.inFixedStep = false;
}

void World::Step(float frameSeconds) {
    if (frameSeconds < 0) frameSeconds = 0;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    time_.realTimeSinceStartup += frameSeconds;
    // A long frame is cut before scaling. With 0.5 seconds, a maximumDeltaTime of 0.1 and a
    // timeScale of 0.5, game time moves 0.05 while unscaled time moves the full 0.5.
    float scaled = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;

    const int frame = time_.frameCount;
    const float unscaled = time_.unscaledDeltaTime;
    EachSystem([frame, unscaled](WorldSystem& s) { s.OnFrameBegin(frame, unscaled); });

    {
        ProfileScope timed(profile_, behaviourSection_);
        RunStarts();
    }
    // Fixed steps catch game time up, with a cap so a slow frame cannot spiral.
    int steps = 0;
    // With a step of 0.02, fixedTime at 1.00 and time at 1.05, two steps run and fixedTime reaches
    // 1.04; the remaining 0.01 carries over to the next frame. The margin keeps rounding from
    // putting off a step that is due.
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-5f) {
        if (steps == time_.maxFixedStepsPerFrame) {
            // At the cap the backlog is given up, not carried over, so the next frame does not
            // begin already behind.
            time_.fixedTime = time_.time;
            break;
        }
        RunFixedStep();
        ++steps;
    }
    {
        ProfileScope timed(profile_, behaviourSection_);
        // Behaviours queued during the fixed steps get their Start here, in time for this frame's
        // Update.
        RunStarts();
    }
    const float dt = time_.deltaTime;
    EachSystem([dt](WorldSystem& s) { s.OnBeforeUpdate(dt); });
    {
        ProfileScope timed(profile_, behaviourSection_);
        RunList(kUpdate);
    }
    {
        ProfileScope timed(profile_, coroutineSection_);
        RunCoroutines();
    }
    EachSystem([dt](WorldSystem& s) { s.OnAnimate(dt); });
    {
        ProfileScope timed(profile_, behaviourSection_);
        RunList(kLate);
        ProcessDestroyQueue();
        CompactLists();
        // Comes after destruction and compaction, when no behaviour list is being walked, so a
        // scene change can replace objects freely. OnLateFrame and OnRender then already see the
        // new scene.
        scenes_->ApplyPendingLoad();
    }
    EachSystem([dt](WorldSystem& s) { s.OnLateFrame(dt); });
    EachSystem([](WorldSystem& s) { s.OnRender(); });
    profile_.EndFrame();
    ++time_.frameCount;
}

void World::RunFrames(int frames, float frameSeconds) {
    // A quit request is looked at between frames, so the frame in which it was made still runs to
    // its end.
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(frameSeconds);
}

}  // namespace rescate
