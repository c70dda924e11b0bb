// What the player does with the world around it: pickups and devices in reach, the use button,
// the pickup and the use in progress, keys with their HUD, the compass and a few scene calls.
#include "character/PrTopDownCharInventory.h"

#include <cmath>

#include "character/PrTopDownCharController.h"
#include "character/UsableDeviceLink.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
// Remembers one device and one pickup in reach, and lets the use button act on them. Trigger stays
// fill UsableObject and PickupObj; an exit or a timeout clears them. presiona starts a use or a
// pickup, which stops movement and sets UsingObject until StopUse or EndPickup releases the
// character. Keys and the compass keep their own state and show it on the HUD.
const Name kUse("Use"), kPickup("Pickup"), kStopUse("StopUse");
// Stays come every fixed step while a trigger holds the character; a remembered device or
// pickup not heard of for this long has left reach even if no exit was reported.
constexpr float kReachTimeout = 0.1f;  // seconds
}  // namespace

// The character's body, not its noise sphere (which reports through the same rigidbody and
// can reach far), must touch the trigger.
bool PrTopDownCharInventory::InReach(const Collider& other) const {
    const Collider* body = GetComponent<Collider>();
    if (!body || !body->enabled()) return false;
    // Compares bounding boxes, not exact shapes, so a near miss at a corner can count as contact.
    return body->bounds().Intersects(other.bounds());
}

namespace {
// Tries the collider's own object first, then the one holding its rigidbody, which covers child
// colliders such as the noise sphere. Die replaces the tag on the character's object, so a dead
// body is no longer found this way.
GameObject* PlayerOf(const Collider& other) {
    GameObject* go = &other.gameObject();
    if (!go->CompareTag(tags::Player))
        if (const Rigidbody* body = other.attachedRigidbody()) go = &body->gameObject();
    return go->CompareTag(tags::Player) ? go : nullptr;
}

// A missing trigger, or a body collider that is missing or switched off, counts as no contact.
bool BodyTouches(const GameObject& player, const Collider* trigger) {
    const Collider* body = player.GetComponent<Collider>();
    if (!trigger || !body || !body->enabled()) return false;
    return body->bounds().Intersects(trigger->bounds());
}
}  // namespace

GameObject* PrTopDownCharInventory::PlayerTouching(const Collider& other, const Collider* trigger) {
    GameObject* player = PlayerOf(other);
    return player && BodyTouches(*player, trigger) ? player : nullptr;
}

// Since a disabled body touches nothing, a player whose collider was switched off is reported as
// having left.
GameObject* PrTopDownCharInventory::PlayerLeaving(const Collider& other, const Collider* trigger) {
    GameObject* player = PlayerOf(other);
    return player && !BodyTouches(*player, trigger) ? player : nullptr;
}

// The first device and the first pickup to report are kept; others are ignored until the
// remembered one is cleared.
void PrTopDownCharInventory::OnTriggerStay(Collider& other) {
    if (isDead || !InReach(other)) return;
    GameObject& go = other.gameObject();
    const float now = world().time().time;
    if (go.CompareTag(tags::Usable)) {
        // The time must be renewed before the early return below, or ForgetWhatLeftReach would
        // drop a device the player still stands at.
        if (UsableObject.get() == &go) usableSeen_ = now;
        if (UsableObject) return;
        UsableDeviceLink* device = UsableDeviceLink::On(go);
        // A disabled device is not remembered, but one may be disabled later, so presiona asks
        // again.
        if (!device || !device->DeviceEnabled()) return;
        UsableObject = &go;
        usableSeen_ = now;
        if (GameObject* helper = HUDUseHelper.get()) helper->SetActive(true);
    } else if (go.CompareTag(tags::Pickup)) {
        if (PickupObj.get() == &go) pickupSeen_ = now;
        if (PickupObj) return;
        PickupObj = &go;
        pickupSeen_ = now;
    }
}

void PrTopDownCharInventory::OnTriggerExit(Collider& other) {
    GameObject& go = other.gameObject();
    // An exit of the noise sphere while the body still stands inside changes nothing.
    if (InReach(other)) return;
    if (go.CompareTag(tags::Usable) && UsableObject) {
        // Walking away from a device in use cancels the use.
        if (UsingObject && UsableObject.get() == &go)
            if (UsableDeviceLink* device = UsableDeviceLink::On(go)) device->CancelUse();
        UsableObject = nullptr;
        if (GameObject* helper = HUDUseHelper.get()) helper->SetActive(false);
    } else if (go.CompareTag(tags::Pickup) && PickupObj) {
        PickupObj = nullptr;
    }
}

// Stays renew the seen times: a device last heard of at 12.00 seconds is dropped at 12.11, past
// the 0.1 limit. Nothing is forgotten while a use or pickup is in progress.
void PrTopDownCharInventory::ForgetWhatLeftReach() {
    const float now = world().time().time;
    if (UsableObject && !UsingObject && now - usableSeen_ > kReachTimeout) {
        UsableObject = nullptr;
        if (GameObject* helper = HUDUseHelper.get()) helper->SetActive(false);
    }
    if (PickupObj && !UsingObject && now - pickupSeen_ > kReachTimeout) PickupObj = nullptr;
}

// A remembered device comes before a pickup: even when it is disabled or the character is busy,
// the press ends there and the pickup is not tried.
void PrTopDownCharInventory::presiona() {
    if (isDead) return;
    if (GameObject* go = UsableObject.get()) {
        if (UsingObject || isThrowing) return;
        UsableDeviceLink* device = UsableDeviceLink::On(*go);
        if (!device || !device->DeviceEnabled()) return;
        CancelReload();
        // The character is frozen and marked as busy before the device takes over, so BeginUse
        // already finds UsingObject set.
        StartUsingGeneric("Use");
        device->BeginUse(gameObject());
        return;
    }
    if (!UsingObject && PickupObj && !isThrowing) {
        CancelReload();
        StartUsingGeneric("Pickup");
        PickupItem();
    }
}

// Type is the name of the animator trigger to fire. Whoever calls this must see to it that StopUse
// or EndPickup follows, as those give movement and the arm IK back.
void PrTopDownCharInventory::StartUsingGeneric(std::string_view Type) {
    Aiming = false;
    UsingObject = true;
    if (PrTopDownCharController* c = charController.get()) c->m_CanMove = false;
    if (Animator* a = charAnimator.get()) a->SetTrigger(Name(Type));
    SetLaser(false);
    EnableArmIK(false);
}

void PrTopDownCharInventory::PickupItem() {
    GameObject* pickup = PickupObj.get();
    if (!pickup) return;
    Vec3 to = pickup->transform().position() - transform().position();
    // The height difference is dropped so that the character turns without tilting.
    to.y = 0;
    // Standing right on the pickup leaves no direction to face, so the rotation is kept.
    if (math::Magnitude(to) > 1e-4f) transform().SetRotation(math::LookRotation(to));
    // The pickup is told which weapon slot is active.
    pickup->SendMessage(msg::PickupObjectNow, ActiveWeapon, true);
    // The pickup is gone (or freed, for a hostage): nothing to take twice.
    PickupObj = nullptr;
    // A character without the pickup clip's end event must not stay frozen.
    if (!charAnimator) EndPickup();
}

// Unlike EndPickup, this also sends the animator out of the use clip and redraws the keys, whose
// counts may have changed during the use.
void PrTopDownCharInventory::StopUse() {
    if (PrTopDownCharController* c = charController.get()) c->m_CanMove = true;
    if (Animator* a = charAnimator.get()) a->SetTrigger(kStopUse);
    UsingObject = false;
    EnableArmIK(true);
    RefreshKeysHUD();
}

void PrTopDownCharInventory::EndPickup() {
    if (PrTopDownCharController* c = charController.get()) c->m_CanMove = true;
    UsingObject = false;
    EnableArmIK(true);
}

// Types follow the order of the icons: 0 blue, 1 yellow, 2 red, 3 full. An unknown type adds
// nothing.
void PrTopDownCharInventory::PickupKey(int KeyType) {
    switch (KeyType) {
        case 0: ++BlueKeys; break;
        case 1: ++YellowKeys; break;
        case 2: ++RedKeys; break;
        case 3: ++FullKeys; break;
        default: break;
    }
    RefreshKeysHUD();
}

void PrTopDownCharInventory::RefreshKeysHUD() {
    // The order has to match HUDKeyIcons, which differs from the order in which the fields are
    // declared.
    const int counts[4] = {BlueKeys, YellowKeys, RedKeys, FullKeys};
    for (size_t i = 0; i < HUDKeyIcons.size() && i < 4; ++i) {
        GameObject* icon = HUDKeyIcons[i].get();
        if (!icon) continue;
        icon->SetActive(counts[i] > 0);
        // The search includes inactive objects, since the icon may just have been hidden.
        if (auto* t = icon->GetComponentInChildren<ui::Text>(true)) t->text = "x" + std::to_string(counts[i]);
    }
}

// A null target leaves a running compass as it is; another target replaces the current one.
void PrTopDownCharInventory::ActivateCompass(GameObject* Target) {
    if (!Target) return;
    Log::Info("Compass activated ", Target->name());
    if (GameObject* c = Compass.get()) c->SetActive(true);
    CompassActive = true;
    CompassTarget = Target;
}

void PrTopDownCharInventory::DeactivateCompass() {
    CompassActive = false;
    if (GameObject* c = Compass.get()) c->SetActive(false);
}

void PrTopDownCharInventory::UpdateCompass() {
    if (!CompassActive) return;
    GameObject* target = CompassTarget.get();
    // The target may be destroyed on the way, for example when someone takes it.
    if (!target) {
        DeactivateCompass();
        return;
    }
    if (GameObject* compass = Compass.get()) compass->transform().LookAt(target->transform().position());
    float d = math::Distance(transform().position(), target->transform().position());
    if (TextMesh* t = CompassDistance.get()) t->text = std::to_string(static_cast<int>(std::lround(d))) + " Mts";
    // Within two metres the target counts as reached. At 2.4 metres the text already reads "2
    // Mts", yet the compass stays on.
    if (d <= 2.0f) {
        CompassTarget = nullptr;
        DeactivateCompass();
    }
}

void PrTopDownCharInventory::TestAssignTarget() {
    // Does nothing in a scene without an object of that name.
    if (GameObject* t = world().Find("PickupExample_RocketLauncher")) ActivateCompass(t);
}

void PrTopDownCharInventory::UnparentTransforms(GameObject* Target) {
    if (Target) Target->transform().SetParent(nullptr, true);
}

void PrTopDownCharInventory::RollSound(std::string_view SFX) {
    if (SFX.empty()) return;
    if (AudioSource* a = Audio.get()) a->PlayOneShot(std::string(SFX), 1.0f);
}

}  // namespace rescate
