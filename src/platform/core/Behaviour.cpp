/*
 * Keeps a behaviour's cached live state and its place in the world's lists in step with its flags.
 * Refresh derives that state afresh, then unlists the behaviour, queues it for its start or lists
 * it; timed work is handed straight to the world.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(Behaviour) {}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Prototypes keep the flag but the world isn't told of the change.
    if (owner_->isPrototype()) return;
    owner_->world().BehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

void Behaviour::Refresh() {
    bool live = awoken_ && enabled_ && !destroying_ && owner_->activeInHierarchy() && !owner_->isPrototype();
    live_ = live;
    World& w = owner_->world();
    if (!live) {
        w.UnlistBehaviour(*this);
        return;
    }
    if (!started_) {
        // Several refreshes before the start must not queue it twice.
        if (!startQueued_) {
            startQueued_ = true;
            w.startQueue_.push_back(this);
        }
        return;
    }
    w.ListBehaviour(*this);
}

void Behaviour::StartCoroutine(Co co) { world().StartCoroutine(*this, std::move(co)); }
void Behaviour::StopAllCoroutines() { world().StopCoroutines(*this); }
void Behaviour::Invoke(std::function<void()> fn, float seconds) { world().Invoke(this, std::move(fn), seconds); }
void Behaviour::CancelInvoke() { world().CancelInvokes(*this); }

}  // namespace rescate
