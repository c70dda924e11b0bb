#pragma once
// The engine of one run: owns the scene objects, runs the frame loop, delivers messages,
// keeps time, randomness, the systems (physics, navigation, animation, rendering) and the
// shared assets.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Arg.h"
#include "platform/core/Coroutine.h"
#include "platform/core/FrameProfile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/WorldSystem.h"

namespace rescate {

class AssetDatabase;
class ObjectPool;
class SceneManager;
class Store;

struct WorldOptions {
    std::string assetRoot;  // folder holding build.json, templates, scenes; empty: the source tree's
    uint64_t seed = 1;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---------------------------------------------------------------------------
    // A new active object (under `parent` if given).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Clones an object tree (a template or a live object); references inside it are remapped.
    // Awake and OnEnable of the clone run before this returns; Start comes before its first frame.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // Gone at the end of this frame (or after `delay` seconds of game time).
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Behaviour* b);
    void DestroyImmediate(GameObject* go);
    void DestroyImmediate(Behaviour* b);
    void DontDestroyOnLoad(GameObject* go);

    // --- finding (active objects only) -----------------------------------------------------
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(Name tag) const;
    void FindGameObjectsWithTag(Name tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const;
    // Every listed object in creation order, active or not (not templates).
    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;

    // --- messages --------------------------------------------------------------------------
    bool SendMessage(GameObject& target, Name msg, const Arg& arg = {}, bool requireReceiver = false);
    bool SendMessageUpwards(GameObject& from, Name msg, const Arg& arg = {}, bool requireReceiver = false);

    // --- frame -----------------------------------------------------------------------------
    // Runs one frame of `frameSeconds` real time.
    void Step(float frameSeconds);
    void RunFrames(int frames, float frameSeconds = 1.0f / 60.0f);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    // Where the time of the last frames went: the behaviours and each system.
    const FrameProfile& profile() const { return profile_; }
    void Quit() { quitRequested_ = true; }
    // How the run was started: without a window, and with the autopilot playing.
    bool headless() const { return headless_; }
    bool bot() const { return bot_; }
    void SetRunMode(bool headless, bool bot) {
        headless_ = headless;
        bot_ = bot;
    }
    bool quitRequested() const { return quitRequested_; }

    // --- services --------------------------------------------------------------------------
    template <class T, class... A>
    T& AddSystem(A&&... args);
    template <class T>
    T* system() const;
    AssetDatabase& assets() { return *assets_; }
    SceneManager& scenes() { return *scenes_; }
    Store* store() const { return store_; }
    void SetStore(Store* s) { store_ = s; }

    // --- coroutines and timers -------------------------------------------------------------
    void StartCoroutine(Behaviour& owner, Co co);
    void StopCoroutines(const Behaviour& owner);
    void Invoke(Behaviour* owner, std::function<void()> fn, float seconds, bool realtime = false);
    void CancelInvokes(const Behaviour& owner);
    size_t runningCoroutines() const;

    // --- templates built in code ----------------------------------------------------------
    // An object that never runs and is never found: a template to Instantiate, made by code
    // rather than loaded (tests, benchmarks, generated content).
    GameObject* CreateTemplate(std::string name, Transform* parent = nullptr) { return CreateUnlisted(std::move(name), parent, true); }
    void DestroyTemplate(GameObject* root) { Discard(root); }
    // Instances of a pooled template are dormant clones taken from its pool and given back when
    // destroyed (templates only; false for anything else). `ready` clones are made at its first
    // instance, so a fight's first minute does not grow the pool. A template file says
    // "pooled": true, or "pooled": N for N ready.
    bool SetPooled(GameObject& templ, bool pooled, int ready = 0, int most = 0);
    // Clones of `templ` waiting in its pool.
    size_t PooledDormant(const GameObject& templ) const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class WorldStaging;
    friend class ObjectPool;
    // Loaders stage trees through WorldStaging (WorldStaging.h); objects and behaviours
    // report their own changes.
    // An object that is neither listed nor active: templates and scenes under construction.
    GameObject* CreateUnlisted(std::string name, Transform* parent, bool prototype);
    Behaviour* CreateBehaviour(GameObject& go, const ClassInfo& cls);
    // Lists a staged tree and activates it if it is active.
    void Commit(GameObject& root);
    // Lists several trees, then activates them together so their Awakes can find each other.
    void CommitMany(const std::vector<GameObject*>& roots);
    void NotifySceneLoaded();
    // Frees a staged tree that will never run.
    void Discard(GameObject* root);
    GameObject* CloneUnlisted(const GameObject& original, Transform* parent, bool prototype);
    // The root of a new instance, unlisted: from the template's pool when it has one.
    GameObject* InstanceOf(const GameObject& original);
    // Unlists a destroyed pooled instance and hands it to its pool; false: free it.
    bool ReturnToPool(GameObject& root);
    void UnlistTree(GameObject& go);
    // Room in the name index for `extra` more objects named as those of this tree.
    void ReserveNames(const GameObject& root, size_t extra);
    void UnloadSceneObjects();  // destroys everything not kept across scene loads
    void ActivationChanged(GameObject& go);
    // The tag index: every listed object with a tag, per tag, in the order of objects_.
    std::vector<GameObject*>* TagList(Name tag);
    const std::vector<GameObject*>* TagList(Name tag) const;
    void IndexTag(GameObject& go);
    void UnindexTag(GameObject& go, Name tag);
    void Retagged(GameObject& go, Name old);
    // The name index, alike: a search by name walks the objects of that name.
    void IndexName(GameObject& go);
    void UnindexName(GameObject& go);
    void BehaviourEnabledChanged(Behaviour& b);

    struct Timer;
    struct Running;
    void RunStarts();
    void RunList(int which);
    void RunFixedStep();
    // Calls `hook` on every system, by index (a system may be created during the pass), timing each.
    template <class F>
    void EachSystem(F&& hook);
    void RunCoroutines();
    void ProcessDestroyQueue();
    void Activate(GameObject& go);
    void MarkActive(GameObject& go, std::vector<GameObject*>& woke);
    void WakeMarked(std::vector<GameObject*>& woke);
    std::vector<GameObject*>& Scratch();
    void ReleaseScratch();
    void Deactivate(GameObject& go);
    void ListBehaviour(Behaviour& b);
    void UnlistBehaviour(Behaviour& b);
    void DestroyTreeNow(GameObject& go);
    void FreeTree(GameObject* go);
    void CompactLists();
    void ListTree(GameObject& go);
    void MarkDestroying(GameObject& go);
    GameObject* CloneTree(const GameObject& src, Transform* parent, bool prototype,
                          std::vector<std::pair<const Object*, Object*>>& map);

    Time time_;
    Random random_;
    std::vector<GameObject*> objects_;
    std::vector<std::pair<Name, std::vector<GameObject*>>> tagged_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> named_;
    std::vector<Behaviour*> lists_[3];  // Update, LateUpdate, FixedUpdate
    bool listsDirty_ = false;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    // The destroy pass's batches, swapped with the queues so neither is allocated again.
    std::vector<Ref<GameObject>> destroyBatch_;
    std::vector<Ref<Behaviour>> behaviourDestroyBatch_;
    std::vector<Ref<Behaviour>> pendingBehaviourDestroys_;
    bool objectsDirty_ = false;
    std::vector<Running> coroutines_;
    std::vector<Timer> timers_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::pair<std::type_index, WorldSystem*>> systemIndex_;
    FrameProfile profile_;
    std::vector<int> systemSections_;  // each system's row of the profile
    int behaviourSection_ = -1;
    int coroutineSection_ = -1;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<ObjectPool> pool_;
    Store* store_ = nullptr;
    bool quitRequested_ = false;
    bool headless_ = true;
    bool bot_ = false;
    bool tearingDown_ = false;
    std::deque<std::vector<GameObject*>> scratch_;
    size_t scratchDepth_ = 0;
};

template <class T, class... A>
T& World::AddSystem(A&&... args) {
    auto sys = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *sys;
    systemIndex_.emplace_back(std::type_index(typeid(T)), sys.get());
    systemSections_.push_back(profile_.Section(sys->profileName()));
    systems_.push_back(std::move(sys));
    return ref;
}

template <class F>
void World::EachSystem(F&& hook) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        ProfileScope timed(profile_, systemSections_[i]);
        hook(*systems_[i]);
    }
}

template <class T>
T* World::system() const {
    for (auto& [t, s] : systemIndex_)
        if (t == std::type_index(typeid(T))) return static_cast<T*>(s);
    return nullptr;
}

template <class T>
T* World::FindObjectOfType() const {
    for (GameObject* go : objects_)
        if (go && go->activeInHierarchy())
            if (T* t = go->GetComponent<T>(); t && t->enabled()) return t;
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out) const {
    for (GameObject* go : objects_)
        if (go && go->activeInHierarchy()) go->GetComponents<T>(out);
}

}  // namespace rescate
