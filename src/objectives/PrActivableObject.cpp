#include "objectives/PrActivableObject.h"

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kTintColor("_TintColor");
}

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

void PrActivableObject::ShowHighlight() {
    Renderer* ring = MeshSelector.get();
    if (!ring) return;
    if (PrPlayerSettings* s = ColorSetup.get()) {
        ShowSelectorAlways = s->AlwaysShowPickups;
        ChangeColor();
    }
    ring->gameObject().SetActive(ShowSelectorAlways);
}

void PrActivableObject::Initialize() {
    SetName();
    ShowHighlight();
    PrPlayerSettings* s = ColorSetup.get();
    if (!s) return;
    UseText = gameObject().GetComponentInChildren<TextMesh>(true);
    TextMesh* text = UseText.get();
    if (!text) {
        Log::Info("No Text Found");
        return;
    }
    SetName();
    showText = s->showPickupText;
    text->text = itemName;
    text->color = s->PickupTextColor;
    text->lineSpacing = 1;
    text->SetEnabled(false);
}

void PrActivableObject::ChangeColor() {
    PrPlayerSettings* s = ColorSetup.get();
    Renderer* ring = MeshSelector.get();
    if (!s) return;
    TextMesh* text = UseText.get();
    if (ring) ring->material().SetColor(kTintColor, activeColor ? s->ActivePickupColor : s->InactivePickupColor);
    if (showText && text) text->SetEnabled(activeColor);
}

void PrActivableObject::OnTriggerStay(Collider& other) {
    GameObject* player = PrTopDownCharInventory::PlayerTouching(other, GetComponent<Collider>());
    if (!player) return;
    if (Renderer* ring = MeshSelector.get(); ring && !activeColor) {
        ring->gameObject().SetActive(true);
        activeColor = true;
        ChangeColor();
    }
    Player = player;
}

void PrActivableObject::OnTriggerExit(Collider& other) {
    if (!PrTopDownCharInventory::PlayerLeaving(other, GetComponent<Collider>())) return;
    if (Renderer* ring = MeshSelector.get()) {
        ring->gameObject().SetActive(false);
        activeColor = false;
        ChangeColor();
    }
    Player = nullptr;
}

void PrActivableObject::PickupObjectNow(int) {
    gameObject().SendMessageUpwards(msg::TargetPickedUp);
    gameObject().SendMessageUpwards(msg::CollectablePickup);
    world().Destroy(&gameObject());
}

}  // namespace rescate
