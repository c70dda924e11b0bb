/*
 * Keeps one process-wide table that maps behaviour classes to accessor functions. Behaviour
 * classes enter themselves through Register; weapons turn a tag into a kind with KindOfTag, then
 * ask Find for a behaviour of that kind.
 */
#include "weapons/DamageTargets.h"

#include <vector>

#include "platform/core/ClassInfo.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {
namespace {
// A function-local static is built on first use, so registering during another unit's static
// initialisation works too.
std::vector<TargetAccess>& Registry() {
    static std::vector<TargetAccess> r;
    return r;
}
}  // namespace

void DamageTargets::Register(const TargetAccess& access) {
    for (auto& a : Registry())
        if (a.cls == access.cls) {
            a = access;
            return;
        }
    Registry().push_back(access);
}

void DamageTargets::Unregister(const ClassInfo& cls) {
    auto& r = Registry();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].cls == &cls) {
            r.erase(r.begin() + static_cast<long>(i));
            return;
        }
}

// The object's behaviour order decides which match wins, and derived classes match too. The result
// points into the table, so use it before the next Register or Unregister.
DamageTarget DamageTargets::Find(const GameObject& go, TargetKind kind) {
    for (Behaviour* b : go.behaviours()) {
        if (b->destroyed()) continue;
        for (const TargetAccess& a : Registry())
            if (a.kind == kind && b->classInfo().IsA(*a.cls)) return {b, &a};
    }
    return {};
}

// On false `kind` is left unwritten, so callers must test the result before reading it.
bool DamageTargets::KindOfTag(Name tag, TargetKind& kind) {
    if (tag == tags::Player) kind = TargetKind::Character;
    else if (tag == tags::Enemy || tag == tags::AIPlayer) kind = TargetKind::EnemyAI;
    else if (tag == tags::Destroyable) kind = TargetKind::Destroyable;
    else return false;
    return true;
}

}  // namespace rescate
