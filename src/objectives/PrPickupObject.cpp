/*
 * Holds the steps shared by the pickup kinds. Trigger events and highlight set-up are passed on to
 * the item_highlight functions, which work on this object's fields. A kind's PickupObjectNow
 * applies its effect to Taker() first and calls the base version last, because that one frees or
 * destroys the object and then reports the pickup upwards.
 */
#include "objectives/PrPickupObject.h"

#include "objectives/ItemHighlight.h"

#include <nlohmann/json.hpp>

#include "character/PrTopDownCharInventory.h"
#include "platform/animation/Animator.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kPillado("pillado");
}

RESCATE_REFLECT(PrPickupObject) {
    using C = PrPickupObject;
    r.field("Player", &C::Player)
        .field("MeshSelector", &C::MeshSelector)
        .field("ShowSelectorAlways", &C::ShowSelectorAlways)
        .field("ColorSetup", &C::ColorSetup)
        .field("activeColor", &C::activeColor)
        .field("showText", &C::showText)
        .field("UseText", &C::UseText)
        .field("itemName", &C::itemName)
        .field("weaponNames", &C::weaponNames);
    // A call through this member pointer is virtual, so on a derived pickup it reaches the
    // override.
    r.message<&C::PickupObjectNow>("PickupObjectNow").message<&C::Initialize>("Initialize");
}

// The tag is set here, at creation, so the game controller finds every pickup at its start.
void PrPickupObject::Awake() {
    gameObject().SetTag(tags::Pickup);
    ShowHighlight();
    UseText = gameObject().GetComponentInChildren<TextMesh>(true);
}

void PrPickupObject::ShowHighlight() { item_highlight::Show(*this); }
void PrPickupObject::Initialize() { item_highlight::Initialize(*this); }
void PrPickupObject::ChangeColor() { item_highlight::ChangeColor(*this); }
void PrPickupObject::OnTriggerStay(Collider& other) { item_highlight::TriggerStay(*this, other); }
void PrPickupObject::OnTriggerExit(Collider& other) { item_highlight::TriggerExit(*this, other); }

// Also null when the object in `Player` has no inventory, so the overrides need only one check.
PrTopDownCharInventory* PrPickupObject::Taker() const {
    GameObject* p = Player.get();
    return p ? p->GetComponent<PrTopDownCharInventory>() : nullptr;
}

void PrPickupObject::PickupObjectNow(int) {
    GameObject& go = gameObject();
    // Taken (or freed) before the objective hears of it, so its compass moves on to the next
    // item instead of pointing back at this one.
    if (go.name().rfind("Rehen", 0) == 0) {
        // A hostage is freed where it stands.
        if (const ClassInfo* rehen = ClassInfo::Find("Rehenes"))
            if (Behaviour* b = go.GetComponent(*rehen))
                if (const FieldInfo* f = rehen->FindFieldNamed("RehenPillado")) {
                    // The flag is set through its reflected field, found by name, so this code
                    // does not depend on the Rehenes header. Loading needs a context, but a plain
                    // `true` refers to no object or asset, so both resolvers can return null.
                    struct NoRefs : LoadContext {
                        Object* ResolveObject(const Json&, const ClassInfo*) override { return nullptr; }
                        Asset* ResolveAsset(const Json&, const ClassInfo&) override { return nullptr; }
                    } ctx;
                    f->load(b, Json(true), ctx);
                }
        if (Animator* a = go.GetComponent<Animator>()) a->SetTrigger(kPillado);
    } else {
        world().Destroy(&go);
    }
    // The messages and the log line still use `go` after the Destroy call, so they depend on the
    // object staying usable until this method returns.
    go.SendMessageUpwards(msg::TargetPickedUp);
    go.SendMessageUpwards(msg::CollectablePickup);
    Log::Info(go.tag().str());
}

}  // namespace rescate
