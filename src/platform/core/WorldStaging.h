#pragma once
// What loaders need of a World and nothing else uses: objects built off the lists (templates
// and scenes under construction), then listed and woken together, or thrown away.
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace rescate {

class WorldStaging {
public:
    // An object that is neither listed nor active. A prototype never runs (a template).
    static GameObject* CreateUnlisted(World& w, std::string name, Transform* parent, bool prototype) {
        return w.CreateUnlisted(std::move(name), parent, prototype);
    }
    static GameObject* CloneUnlisted(World& w, const GameObject& original, Transform* parent, bool prototype) {
        return w.CloneUnlisted(original, parent, prototype);
    }
    static Behaviour* CreateBehaviour(World& w, GameObject& go, const ClassInfo& cls) { return w.CreateBehaviour(go, cls); }
    // Lists a staged tree and activates it if it is active.
    static void Commit(World& w, GameObject& root) { w.Commit(root); }
    // Lists several trees, then activates them together so their Awakes can find each other.
    static void CommitMany(World& w, const std::vector<GameObject*>& roots) { w.CommitMany(roots); }
    // Frees a staged tree that will never run.
    static void Discard(World& w, GameObject* root) { w.Discard(root); }
    // Destroys everything not kept across scene loads, then tells the systems a scene came.
    static void UnloadSceneObjects(World& w) { w.UnloadSceneObjects(); }
    static void NotifySceneLoaded(World& w) { w.NotifySceneLoaded(); }
};

}  // namespace rescate
