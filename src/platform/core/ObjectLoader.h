#pragma once
// Builds object trees from JSON: written-out objects and template instances with overrides.
// Nothing runs until the whole file has loaded; bad data throws LoadError naming the file,
// the object path, the field and what was expected.
#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace rescate {

class World;

class ObjectLoader : public LoadContext {
public:
    ObjectLoader(World& world, std::string file, bool prototype);

    // Pass one: objects and behaviours, fields left at their initial values.
    GameObject* Build(const Json& node, Transform* parent);
    // Pass two: every field, now that every object of the file exists.
    void ResolveFields();
    // Frees what was built (after a failure).
    void DiscardAll();
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Paths then name objects of the running scene (the inspector's edits), not of a file.
    void UseLiveScene() { live_ = true; }

    Object* ResolveObject(const Json& v, const ClassInfo* want) override;
    Asset* ResolveAsset(const Json& v, const ClassInfo& want) override;

private:
    struct Pending {
        Ref<Behaviour> behaviour;
        const Json* fields;
        std::string objectPath;
    };
    GameObject* BuildInstance(const Json& node, Transform* parent);
    void ApplyObjectHeader(GameObject& go, const Json& node, bool isInstance);
    void AddBehaviours(GameObject& go, const Json& list);
    std::string PathOf(const GameObject& go) const;
    GameObject* FindPath(const std::string& path) const;

    World& world_;
    bool prototype_;
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    GameObject* currentObject_ = nullptr;
    bool live_ = false;
};

}  // namespace rescate
