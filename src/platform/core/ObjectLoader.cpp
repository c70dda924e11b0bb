/*
 * Turns a JSON tree into game objects in two passes, so that references can point at objects
 * written later in the same file. Build creates objects and behaviours, recursing through children
 * and cloning templates, and queues each behaviour's JSON in pending_. ResolveFields then loads
 * the queued values, looking up references through ResolveObject and ResolveAsset. The members
 * objectPath and field track the current place for error messages, so they are set before each
 * check that can fail. After a failure the caller frees the partial result with DiscardAll.
 */
#include "platform/core/ObjectLoader.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"
#include "platform/core/WorldStaging.h"

namespace rescate {
namespace {
// Keys outside this list are refused, so a misspelt key is reported and not silently dropped;
// "comment" is accepted but has no effect.
bool IsHeaderKey(const std::string& k) {
    static const char* keys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                 "behaviours", "children", "template", "overrides", "comment", "pooled"};
    for (const char* key : keys)
        if (k == key) return true;
    return false;
}

// Deeper trees than any level or character needs are refused, so that no walk over a tree
// (loading, cloning, paths, destruction) can run out of stack.
constexpr int kMaxDepth = 128;

int DepthOf(const Transform* t) {
    // Counts t and its ancestors, 0 for null. Counting stops one past the limit, which is enough
    // for the callers' comparison.
    int d = 0;
    for (; t && d <= kMaxDepth; t = t->parent()) ++d;
    return d;
}

// Levels below the root, walked with an explicit stack.
int HeightOf(const Transform& root) {
    // A root without children has height 0.
    int height = 0;
    std::vector<std::pair<const Transform*, int>> todo{{&root, 0}};
    while (!todo.empty()) {
        auto [t, d] = todo.back();
        todo.pop_back();
        height = std::max(height, d);
        for (size_t i = 0; i < t->childCount(); ++i) todo.emplace_back(t->GetChild(i), d + 1);
    }
    return height;
}
}  // namespace

ObjectLoader::ObjectLoader(World& world, std::string f, bool prototype) : world_(world), prototype_(prototype) {
    file = std::move(f);
}

std::string ObjectLoader::PathOf(const GameObject& go) const { return go.transform().Path(); }

GameObject* ObjectLoader::Build(const Json& node, Transform* parent) {
    // Until the name is known, errors point at the parent.
    objectPath = parent ? parent->Path() : "";
    field.clear();
    if (!node.is_object()) Fail("an object, got " + detail::JsonKind(node));
    // DepthOf counts the parent itself, so a parent on level 127 may take a child on level 128,
    // and that child may take none.
    if (DepthOf(parent) >= kMaxDepth) {
        field = "children";
        Fail("objects nested at most " + std::to_string(kMaxDepth) + " levels deep");
    }
    if (node.contains("template")) return BuildInstance(node, parent);
    std::string name = "GameObject";
    if (node.contains("name")) {
        field = "name";
        if (!node["name"].is_string()) Fail("a text, got " + detail::JsonKind(node["name"]));
        name = node["name"].get<std::string>();
    }
    objectPath = parent ? parent->Path() + "/" + name : name;
    // Checked before anything is created, so a wrong key here leaves no object of this node
    // behind.
    for (auto& [key, value] : node.items())
        if (!IsHeaderKey(key)) {
            field = key;
            Fail("one of name, tag, layer, active, pooled, position, rotation, scale, behaviours, children, template, overrides");
        }
    GameObject* go = WorldStaging::CreateUnlisted(world_, name, parent, prototype_);
    // Recorded before the header can fail, so DiscardAll can find it. Objects below a parent are
    // not listed; they belong to that parent's tree.
    if (!parent) roots_.push_back(go);
    ApplyObjectHeader(*go, node, false);
    // Behaviours come before children, so pending_ runs parent first and ResolveFields visits them
    // in that order.
    if (node.contains("behaviours")) AddBehaviours(*go, node["behaviours"]);
    if (node.contains("children")) {
        field = "children";
        if (!node["children"].is_array()) Fail("an array of objects");
        for (const Json& c : node["children"]) Build(c, &go->transform());
    }
    return go;
}

GameObject* ObjectLoader::BuildInstance(const Json& node, Transform* parent) {
    field = "template";
    if (!node["template"].is_string()) Fail("the path of a template file");
    std::string tpath = node["template"].get<std::string>();
    // The leading '@' is optional here: "@templates/door.json" and "templates/door.json" name the
    // same template.
    if (!tpath.empty() && tpath[0] == '@') tpath.erase(0, 1);
    for (auto& [key, value] : node.items())
        if (!IsHeaderKey(key)) {
            field = key;
            Fail("one of name, tag, layer, active, pooled, position, rotation, scale, behaviours, children, overrides");
        }
    GameObject* tmpl = nullptr;
    {
        // A broken template names its own file; this line names who asked for it.
        std::string savedPath = objectPath;
        try {
            tmpl = world_.assets().TemplateOrThrow(tpath);
        } catch (const LoadError& e) {
            throw LoadError(std::string(e.what()) + " (used by " + file + ")");
        }
        objectPath = savedPath;
    }
    // The clone brings its whole tree at once, so its height counts too: under a parent on level
    // 126, a template of height 1 ends on level 128 and fits, one of height 2 does not.
    if (DepthOf(parent) + HeightOf(tmpl->transform()) >= kMaxDepth)
        Fail("objects nested at most " + std::to_string(kMaxDepth) + " levels deep, counting those of template " + tpath);
    GameObject* go = WorldStaging::CloneUnlisted(world_, *tmpl, parent, prototype_);
    if (!parent) roots_.push_back(go);
    // Header keys replace what the template set; absent ones leave the clone's value alone.
    ApplyObjectHeader(*go, node, true);
    objectPath = PathOf(*go);
    if (node.contains("overrides")) {
        field = "overrides";
        const Json& ov = node["overrides"];
        if (!ov.is_object()) Fail("an object of \"path:Behaviour\": {fields}");
        for (auto& [key, fields] : ov.items()) {
            objectPath = PathOf(*go);
            field = "overrides." + key;
            // The last colon splits the key: "Arm/Hand:Gun" is the Gun on child Arm/Hand, and
            // ":Gun" the one on the root.
            size_t colon = key.rfind(':');
            if (colon == std::string::npos) Fail("a key \"Child/Path:Behaviour\" (\":Behaviour\" for the root)");
            std::string sub = key.substr(0, colon);
            std::string cls = key.substr(colon + 1);
            Transform* t = sub.empty() ? &go->transform() : go->transform().Find(sub);
            if (!t) Fail("a child '" + sub + "' in template " + tpath);
            const ClassInfo* ci = ClassInfo::Find(cls);
            if (!ci) Fail("a behaviour class, got \"" + cls + "\"");
            Behaviour* b = t->gameObject().GetComponent(*ci);
            if (!b) Fail("a " + cls + " on '" + t->Path() + "'");
            if (!fields.is_object()) Fail("an object of field values");
            // Only a pointer to the JSON is kept, so the parsed document must outlive
            // ResolveFields.
            pending_.push_back({b, &fields, t->Path()});
        }
    }
    // Added after the overrides were matched, so an override key can only reach behaviours that
    // came with the template. The same holds for the children below.
    if (node.contains("behaviours")) AddBehaviours(*go, node["behaviours"]);
    if (node.contains("children")) {
        field = "children";
        if (!node["children"].is_array()) Fail("an array of objects");
        for (const Json& c : node["children"]) Build(c, &go->transform());
    }
    return go;
}

void ObjectLoader::ApplyObjectHeader(GameObject& go, const Json& node, bool isInstance) {
    objectPath = PathOf(go);
    // A written-out object got its name on creation; only an instance needs renaming, and its path
    // is then worked out again for later errors.
    if (isInstance && node.contains("name")) {
        field = "name";
        if (!node["name"].is_string()) Fail("a text");
        go.SetName(node["name"].get<std::string>());
        objectPath = PathOf(go);
    }
    if (node.contains("tag")) {
        field = "tag";
        if (!node["tag"].is_string()) Fail("a tag text");
        go.SetTag(Name(node["tag"].get<std::string>()));
    }
    if (node.contains("layer")) {
        field = "layer";
        const Json& l = node["layer"];
        // Stays -1 for a value that is neither an integer in 0..31 nor a text, so the range check
        // below reports it: 40 fails there, as does a list.
        int layer = -1;
        if (auto n = detail::ReadInteger(l); n && *n >= 0 && *n <= 31)
            layer = static_cast<int>(*n);
        else if (l.is_string())
            layer = world_.assets().LayerFromName(l.get<std::string>());
        if (layer < 0 || layer > 31)
            Fail("a layer number 0..31 or a name from layers.json, got " +
                 (l.is_number() || l.is_string() ? l.dump() : detail::JsonKind(l)));
        go.SetLayer(layer);
    }
    if (node.contains("pooled")) {
        field = "pooled";
        const Json& p = node["pooled"];
        int ready = 0, most = 0;
        auto count = [](const Json& v) -> int {
            // -1 stands for anything that is not a whole number in 0..4096, so callers test for a
            // negative count.
            auto n = detail::ReadInteger(v);
            return n && *n >= 0 && *n <= 4096 ? static_cast<int>(*n) : -1;
        };
        const char* expected =
            "true, false or a number of clones made ready 0..4096, or {\"ready\": N, \"most\": M} with N no more than M";
        if (p.is_object()) {
            // "most": the most alive at once; past it the oldest gives its clone to the newest.
            for (auto& [k, v] : p.items())
                if (k != "ready" && k != "most") Fail(expected);
            ready = p.contains("ready") ? count(p["ready"]) : 0;
            most = p.contains("most") ? count(p["most"]) : 0;
            // A "most" of 0 means no limit, so {"ready": 8} passes while {"ready": 8, "most": 4}
            // is refused.
            if (ready < 0 || most < 0 || (most > 0 && ready > most)) Fail(expected);
        } else if (int n = count(p); n >= 0) {
            ready = n;
        } else if (!p.is_boolean()) {
            Fail(expected);
        }
        // A number or an object turns pooling on, even the number 0; only a plain false turns it
        // off.
        const bool pooled = p.is_boolean() ? p.get<bool>() : true;
        if (!world_.SetPooled(go, pooled, ready, most)) Fail("no \"pooled\" outside a template");
    }
    if (node.contains("active")) {
        field = "active";
        bool a = true;
        FieldTraits<bool>::Load(a, node["active"], *this);
        go.SetActive(a);
    }
    Transform& t = go.transform();
    if (node.contains("position")) {
        field = "position";
        t.SetLocalPosition(detail::ReadVec3(node["position"], *this));
    }
    if (node.contains("rotation")) {
        field = "rotation";
        t.SetLocalRotation(detail::ReadQuat(node["rotation"], *this));
    }
    if (node.contains("scale")) {
        field = "scale";
        const Json& s = node["scale"];
        // One number scales all three axes: 2 means (2, 2, 2).
        if (s.is_number())
            t.SetLocalScale(Vec3(detail::ReadFloat(s, *this)));
        else
            t.SetLocalScale(detail::ReadVec3(s, *this));
    }
    // Cleared so that a later error does not name the last header key.
    field.clear();
}

// Creates the behaviours and sets their enabled state; the other values wait in pending_ for
// ResolveFields.
void ObjectLoader::AddBehaviours(GameObject& go, const Json& list) {
    field = "behaviours";
    if (!list.is_array()) Fail("an array of behaviours");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& b = list[i];
        // The position names the entry until its type has been read.
        field = "behaviours[" + std::to_string(i) + "]";
        if (!b.is_object() || !b.contains("type") || !b["type"].is_string())
            Fail("a behaviour {\"type\": ClassName, ...fields}");
        std::string type = b["type"].get<std::string>();
        const ClassInfo* ci = ClassInfo::Find(type);
        // A class that is known but has no create function is refused like an unknown one.
        if (!ci || ci->kind != ClassKind::Behaviour || !ci->create) Fail("a behaviour class, got \"" + type + "\"");
        Behaviour* nb = WorldStaging::CreateBehaviour(world_, go, *ci);
        if (b.contains("enabled")) {
            field = type + ".enabled";
            bool en = true;
            FieldTraits<bool>::Load(en, b["enabled"], *this);
            nb->SetEnabled(en);
        }
        // b is an element of the caller's JSON, not a copy, so it has to stay alive until
        // ResolveFields is done.
        pending_.push_back({nb, &b, PathOf(go)});
    }
}

// Call once Build has finished for every root in the file; a reference to an object not built yet
// would fail.
void ObjectLoader::ResolveFields() {
    for (auto& p : pending_) {
        Behaviour* b = p.behaviour.get();
        // The handle is empty if the behaviour was destroyed after it was queued.
        if (!b) continue;
        objectPath = p.objectPath;
        const ClassInfo& ci = b->classInfo();
        const Json& node = *p.fields;
        const Json* fields = &node;
        bool inline_ = true;
        // Values may sit beside "type" or in an inner object: {"type": "Door", "speed": 2} or
        // {"type": "Door", "fields": {"speed": 2}}. With the inner object, keys beside it are not
        // read.
        if (node.contains("fields") && node["fields"].is_object() && !ci.FindFieldNamed("fields")) {
            fields = &node["fields"];
            inline_ = false;
        }
        // References starting with "." are resolved from this object, so it must be set before any
        // field loads.
        currentObject_ = &b->gameObject();
        for (auto& [key, value] : fields->items()) {
            // These keys describe the entry itself; inside a separate "fields" object they are
            // looked up like any other field.
            if (inline_ && fields == &node && (key == "type" || key == "enabled" || key == "fields")) continue;
            field = ci.name + "." + key;
            const FieldInfo* f = ci.FindFieldNamed(key);
            if (!f) Fail("a field of " + ci.name);
            f->load(b, value, *this);
        }
        field.clear();
        // Runs as soon as this entry's own values are in. Entries further down the queue still
        // lack theirs, so OnLoaded cannot count on other behaviours being filled.
        b->OnLoaded(*this);
    }
    currentObject_ = nullptr;
    field.clear();
}

// Empties both lists as well, so a second call does nothing and no queued entry keeps pointing
// into the JSON.
void ObjectLoader::DiscardAll() {
    for (GameObject* r : roots_) WorldStaging::Discard(world_, r);
    roots_.clear();
    pending_.clear();
}

GameObject* ObjectLoader::FindPath(const std::string& path) const {
    if (path == "." ) return currentObject_;
    // "./Arm/Hand" searches below the object whose fields are being loaded.
    if (path.rfind("./", 0) == 0 && currentObject_) {
        Transform* t = currentObject_->transform().Find(path.substr(2));
        return t ? &t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    // File loading searches only the roots built here, so equal names elsewhere in the world do
    // not interfere; live mode searches the world's list.
    const std::vector<GameObject*>& roots = live_ ? world_.objects() : roots_;
    for (GameObject* r : roots) {
        // Only top-level objects can match the first part of a path; the world's list may also
        // hold empty slots and children.
        if (!r || r->transform().parent()) continue;
        if (r->name() != rootName) continue;
        if (slash == std::string::npos) return r;
        // Roots may share a name, so if this one lacks the child the search goes on to the next.
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

// A null want means that the field takes a GameObject; otherwise the result is a behaviour of that
// class or of one derived from it.
Object* ObjectLoader::ResolveObject(const Json& v, const ClassInfo* want) {
    if (!v.is_string()) Fail("a reference: \"Path/To/Object\", \"Path:Behaviour\" or \"@templates/file.json\"");
    std::string s = v.get<std::string>();
    GameObject* go = nullptr;
    std::string cls;
    if (!s.empty() && s[0] == '@') {
        std::string file = s.substr(1);
        std::string sub;
        // '#' picks an object inside the template: "@templates/door.json#Frame/Hinge" finds
        // Frame/Hinge below its root. Colons are not split off in this form, so the behaviour is
        // chosen by want alone.
        if (size_t hash = file.find('#'); hash != std::string::npos) {
            sub = file.substr(hash + 1);
            file = file.substr(0, hash);
        }
        std::string savedField = field, savedPath = objectPath;
        GameObject* root = world_.assets().TemplateOrThrow(file);
        field = savedField;
        objectPath = savedPath;
        go = root;
        if (!sub.empty()) {
            Transform* t = root->transform().Find(sub);
            if (!t) Fail("an object '" + sub + "' inside template " + file);
            go = &t->gameObject();
        }
    } else {
        // As with overrides, the last colon separates the class from the path.
        size_t colon = s.rfind(':');
        std::string path = s;
        if (colon != std::string::npos) {
            cls = s.substr(colon + 1);
            path = s.substr(0, colon);
        }
        go = FindPath(path);
        if (!go) Fail("an object at '" + path + "' in this file");
    }
    if (!want && cls.empty()) return go;
    const ClassInfo* ci = want;
    if (!cls.empty()) {
        ci = ClassInfo::Find(cls);
        if (!ci) Fail("a behaviour class after ':', got \"" + cls + "\"");
        // The named class may be narrower than the field's, and the search below then uses the
        // narrower one. For a field of class Weapon, "Player:Gun" passes only if Gun is a Weapon.
        if (want && !ci->IsA(*want)) Fail("a " + want->name + ", got " + cls);
    }
    // The class name has been checked by now, but not whether the object has such a behaviour.
    if (!want) return go;  // "Path:Behaviour" into a GameObject field names the object
    Behaviour* b = go->GetComponent(*ci);
    if (!b) Fail("a " + ci->name + " on '" + go->transform().Path() + "'");
    return b;
}

// The '@' is optional for assets as well. The wanted class goes along with the path, and
// GetOrThrow reports failure by throwing, so there is no null check here.
Asset* ObjectLoader::ResolveAsset(const Json& v, const ClassInfo& want) {
    if (!v.is_string()) Fail("the path of a " + want.name + " asset");
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '@') s.erase(0, 1);
    std::string savedField = field, savedPath = objectPath;
    Asset* a = world_.assets().GetOrThrow(s, want);
    field = savedField;
    objectPath = savedPath;
    return a;
}

}  // namespace rescate
