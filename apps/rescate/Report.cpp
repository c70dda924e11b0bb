#include "Report.h"

#include "AppOptions.h"

#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace rescate {
namespace {
GameObject* FindAnyByPath(World& world, const std::string& path) {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (GameObject* go : world.objects()) {
        if (!go || go->transform().parent() || go->name() != rootName) continue;
        if (slash == std::string::npos) return go;
        if (Transform* t = go->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void Mix(uint64_t& h, const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}
}  // namespace

nlohmann::json WatchValue(World& world, const std::string& watch) {
    nlohmann::json out;
    std::string path, cls, field;
    if (!SplitWatch(watch, path, cls, field)) {
        out["error"] = "expected OBJECT_PATH:Behaviour.field";
        out["value"] = nullptr;
        return out;
    }
    GameObject* go = FindAnyByPath(world, path);
    const ClassInfo* ci = ClassInfo::Find(cls);
    Behaviour* b = go && ci ? go->GetComponent(*ci) : nullptr;
    const FieldInfo* f = ci ? ci->FindFieldNamed(field) : nullptr;
    if (!go) out["error"] = "no object at " + path;
    else if (!ci) out["error"] = "no behaviour class " + cls;
    else if (!b) out["error"] = "no " + cls + " on " + path;
    else if (!f) out["error"] = cls + " has no field " + field;
    out["value"] = b && f ? f->save(b) : nlohmann::json(nullptr);
    return out;
}

uint64_t StateHash(World& world) {
    uint64_t h = 1469598103934665603ull;
    for (GameObject* go : world.objects()) {
        if (!go) continue;
        Mix(h, go->name().data(), go->name().size());
        Vec3 p = go->transform().localPosition();
        Quat q = go->transform().localRotation();
        Mix(h, &p, sizeof p);
        Mix(h, &q, sizeof q);
        bool active = go->activeSelf();
        Mix(h, &active, sizeof active);
        for (Behaviour* b : go->behaviours())
            for (const FieldInfo& f : b->classInfo().fields) {
                std::string s = f.save(b).dump();
                Mix(h, s.data(), s.size());
            }
    }
    return h;
}

std::string StateHashHex(World& world) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(StateHash(world)));
    return hex;
}

nlohmann::json BuildReport(World& world, const Store* store, int framesRun, uint64_t seed,
                           const std::vector<std::string>& watch) {
    nlohmann::json r;
    r["scene"] = world.scenes().activeSceneName();
    r["frames"] = framesRun;
    r["seed"] = seed;
    r["gameTime"] = world.time().time;
    nlohmann::json log = nlohmann::json::array();
    for (const LogLine& l : Log::Lines())
        log.push_back({{"level", l.level == LogLevel::Error ? "error" : l.level == LogLevel::Warning ? "warning" : "info"},
                       {"text", l.text}});
    r["log"] = std::move(log);
    r["logDropped"] = Log::dropped();
    nlohmann::json keys = nlohmann::json::object();
    if (store)
        for (auto& [k, v] : store->All()) keys[k] = v;
    r["store"] = std::move(keys);
    nlohmann::json w = nlohmann::json::object();
    for (const std::string& what : watch) {
        nlohmann::json v = WatchValue(world, what);
        w[what] = v.contains("error") ? v : v["value"];
    }
    r["watch"] = std::move(w);
    r["stateHash"] = StateHashHex(world);
    r["objects"] = world.objects().size();
    return r;
}

}  // namespace rescate
