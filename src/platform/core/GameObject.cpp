/*
 * Changes a scene object's own state and tells its world when that state matters there. Name, tag
 * and activation changes reach the world while the object is listed; otherwise they stay in the
 * fields. Messages go through DeliverHere one object at a time, and a broadcast repeats that down
 * the transform tree.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace rescate {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetName(std::string n) {
    if (n == name_) return;
    // The index entry has to come out while name_ still holds the old name, and goes back in under
    // the new one.
    if (listed_) world_->UnindexName(*this);
    name_ = std::move(n);
    if (listed_) world_->IndexName(*this);
}

void GameObject::SetTag(Name t) {
    const Name tag = t.empty() ? tags::Untagged() : t;
    if (tag == tag_) return;
    const Name old = tag_;
    tag_ = tag;
    if (listed_) world_->Retagged(*this, old);
}

void GameObject::SetLayer(int layer) {
    // Kept within 0 to 31: -3 becomes 0 and 40 becomes 31.
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
    transform_.Touched();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // activeSelf_ is already stored, so an unlisted object or a prototype keeps the choice without
    // the world hearing of it.
    if (prototype_ || !listed_) return;
    world_->ActivationChanged(*this);
}

void GameObject::BeforeReparent() {}

void GameObject::AfterReparent() {
    if (prototype_ || !listed_) return;
    world_->ActivationChanged(*this);
}

Behaviour* GameObject::GetComponent(const ClassInfo& cls) const {
    for (Behaviour* b : behaviours_)
        if (!b->destroyed() && b->classInfo().IsA(cls)) return b;
    return nullptr;
}

Behaviour* GameObject::AddComponent(const ClassInfo& cls) {
    Behaviour* b = world_->CreateBehaviour(*this, cls);
    if (!b) {
        Log::Error("AddComponent: " + cls.name + " is not a behaviour");
        return nullptr;
    }
    // On an inactive object or a prototype the behaviour is returned without Awake having run.
    if (activeInHierarchy_ && !prototype_) {
        b->awoken_ = true;
        b->Awake();
        // Awake may have disabled the behaviour, deactivated the object or caused OnEnable
        // already, so the flags are read again here.
        if (b->enabled_ && activeInHierarchy_ && !b->enabledNotified_) {
            b->enabledNotified_ = true;
            b->OnEnable();
        }
        b->Refresh();
    }
    return b;
}

void GameObject::DeliverBroadcast(Name msg, const Arg& arg, bool& answered) {
    answered |= DeliverHere(msg, arg);
    // Indexed, with the size read each turn, because a handler may change the children during the
    // walk.
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->gameObject().DeliverBroadcast(msg, arg, answered);
}

void GameObject::NoReceiver(Name msg) { Log::Error("SendMessage " + msg.str() + " has no receiver!"); }

bool GameObject::SendMessageUpwards(Name msg, const Arg& arg, bool requireReceiver) {
    return world_->SendMessageUpwards(*this, msg, arg, requireReceiver);
}

bool GameObject::BroadcastMessage(Name msg, const Arg& arg, bool requireReceiver) {
    bool answered = false;
    DeliverBroadcast(msg, arg, answered);
    if (!answered && requireReceiver) Log::Error("BroadcastMessage " + msg.str() + " has no receiver!");
    return answered;
}

}  // namespace rescate
