/*
 * Holds the process-wide table of registered classes and the look-ups on each class's fields and
 * message handlers. Registration fills both a list and a name index, which later searches read
 * without locking.
 */
#include "platform/core/ClassInfo.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

namespace rescate {
namespace {
struct Registry {
    std::vector<const ClassInfo*> all;
    std::unordered_map<std::string, const ClassInfo*> byName;
};
Registry& registry() {
    // Built on first use, so classes may register during static initialisation.
    static Registry r;
    return r;
}
}  // namespace

const FieldInfo* ClassInfo::FindField(Name n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* ClassInfo::FindFieldNamed(std::string_view n) const {
    // A name that yields an empty id ends here, without a walk over the fields.
    Name id = Name::Find(n);
    return id.empty() ? nullptr : FindField(id);
}

const ClassInfo* ClassInfo::Find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const ClassInfo*>& ClassInfo::All() { return registry().all; }

void ClassInfo::Add(ClassInfo* info) {
    auto& r = registry();
    r.all.push_back(info);
    r.byName[info->name] = info;
}

void ClassInfo::AddHandler(Name n, MessageThunk t) {
    if (handlers.size() <= n.id()) handlers.resize(n.id() + 1, nullptr);
    // Registering a name again replaces its thunk but lists the name once.
    if (!handlers[n.id()]) handlerNames.push_back(n);
    handlers[n.id()] = t;
    // Ids 3 and 67 share bit 3, so a set bit means only "maybe".
    handlerMask |= 1ull << (n.id() % 64);
}

nlohmann::json FieldInfo::save(const Object* o) const {
    nlohmann::json out;
    if (saveInto) saveInto(o, out);
    return out;
}

}  // namespace rescate
