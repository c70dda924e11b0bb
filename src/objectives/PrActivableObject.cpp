/*
 * Lets a character take an object: trigger contact lights its ring and remembers the player,
 * leaving undoes both, and PickupObjectNow announces the taking up the hierarchy and removes the
 * object. The highlight methods pass straight to the item_highlight templates, which use this
 * class's fields by name and call back its ChangeColor, so renaming those members breaks the
 * templates.
 */
#include "objectives/PrActivableObject.h"

#include "objectives/ItemHighlight.h"

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(PrActivableObject) {
    using C = PrActivableObject;
    r.field("Player", &C::Player)
        .field("MeshSelector", &C::MeshSelector)
        .field("ShowSelectorAlways", &C::ShowSelectorAlways)
        .field("ColorSetup", &C::ColorSetup)
        .field("activeColor", &C::activeColor)
        .field("showText", &C::showText)
        .field("UseText", &C::UseText)
        .field("itemName", &C::itemName)
        .field("weaponNames", &C::weaponNames);
    r.message<&C::PickupObjectNow>("PickupObjectNow").message<&C::Initialize>("Initialize");
}

void PrActivableObject::Awake() {
    gameObject().SetTag(tags::Active);
    ShowHighlight();
    UseText = gameObject().GetComponentInChildren<TextMesh>(true);
}

void PrActivableObject::ShowHighlight() { item_highlight::Show(*this); }
void PrActivableObject::Initialize() { item_highlight::Initialize(*this); }
void PrActivableObject::ChangeColor() { item_highlight::ChangeColor(*this); }
void PrActivableObject::OnTriggerStay(Collider& other) { item_highlight::TriggerStay(*this, other); }
void PrActivableObject::OnTriggerExit(Collider& other) { item_highlight::TriggerExit(*this, other); }

// The argument has no effect. Both messages go out before Destroy, so the parents hear of the
// pickup while the object is still in place.
void PrActivableObject::PickupObjectNow(int) {
    gameObject().SendMessageUpwards(msg::TargetPickedUp);
    gameObject().SendMessageUpwards(msg::CollectablePickup);
    world().Destroy(&gameObject());
}

}  // namespace rescate
