/*
 * Slides the leaves of a door towards their open or shut place each frame and keeps panels, lights
 * and navigation in step with its lock. Trigger contacts only set or clear Action; Update does the
 * moving, and opens only while IsActive holds as well. IsActive also decides the colours and
 * whether the leaves carve the navigation mesh, so code that changes it has to refresh both, as
 * SetActive does.
 */
#include "objectives/PrDoorManager.h"

#include <cmath>

#include "character/PrTopDownCharInventory.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kEmissionColor("_EmissionColor");
}

RESCATE_REFLECT(PrDoorManager) {
    using C = PrDoorManager;
    r.field("IsActive", &C::IsActive)
        .field("RoofRemove", &C::RoofRemove)
        .field("TargetObjects", &C::TargetObjects)
        .field("DoorX", &C::DoorX)
        .field("DoorSpeed", &C::DoorSpeed)
        .field("AffectCharacters", &C::AffectCharacters)
        .field("AffectBullets", &C::AffectBullets)
        .field("AffectEnemys", &C::AffectEnemys)
        .field("AffectFriendlyAI", &C::AffectFriendlyAI)
        .field("Action", &C::Action)
        .field("DoorSlideSFX", &C::DoorSlideSFX)
        .field("Audio", &C::Audio)
        .field("DoorPanels", &C::DoorPanels)
        .field("materialSlot", &C::materialSlot)
        .field("PanelLights", &C::PanelLights)
        .field("ActiveColor", &C::ActiveColor)
        .field("InactiveColor", &C::InactiveColor)
        .field("ActualColor", &C::ActualColor)
        .field("LightActualColor", &C::LightActualColor)
        .field("LightActiveColor", &C::LightActiveColor)
        .field("LightInactiveColor", &C::LightInactiveColor)
        .field("LightLockedColor", &C::LightLockedColor);
    // These messages are found by their strings, so renaming one means changing its senders too.
    r.message<&C::SetActive>("SetActive")
        .message<&C::SetKeyColors>("SetKeyColors")
        .message<&C::ResetActiveColor>("ResetActiveColor");
}

// Colours and carving are derived from the IsActive the door was loaded with. Audio is looked up
// on the door's own object, which replaces a reference set beforehand.
void PrDoorManager::Start() {
    SetPanelColors();
    SetNavigationCarve();
    Audio = GetComponent<AudioSource>();
}

void PrDoorManager::SetPanelColors() {
    ActualColor = IsActive ? ActiveColor : InactiveColor;
    LightActualColor = IsActive ? LightActiveColor : LightInactiveColor;
    // A negative slot is raised to 0 before the cast, since -1 as size_t would be a huge index.
    for (const Ref<Renderer>& p : DoorPanels)
        if (Renderer* r = p.get()) r->material(static_cast<size_t>(std::max(materialSlot, 0))).SetColor(kEmissionColor, ActualColor);
    for (const Ref<Light>& l : PanelLights)
        if (Light* light = l.get()) light->color = LightActualColor;
}

// Carving is the opposite of IsActive: an unlocked door leaves the mesh whole even while its
// leaves are shut, so that walkers can plan a path up to it and open it by arriving.
void PrDoorManager::SetNavigationCarve() {
    for (const Ref<GameObject>& leaf : TargetObjects)
        if (GameObject* go = leaf.get())
            if (NavMeshObstacle* o = go->GetComponent<NavMeshObstacle>()) o->carving = !IsActive;
}

void PrDoorManager::SetKeyColors(int KeyType) {
    // Key colours are shown at 80 percent, alpha included: yellow (1, 0.92, 0.016, 1) becomes
    // about (0.8, 0.736, 0.013, 0.8).
    auto dim = [](Color c) { return Color(c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a * 0.8f); };
    switch (KeyType) {
        case 1: InactiveColor = dim(Color(0, 0, 1, 1)); break;
        case 2: InactiveColor = dim(Color(1, 0.92f, 0.016f, 1)); break;
        case 3: InactiveColor = dim(Color(1, 0, 0, 1)); break;
        default: break;
    }
    // This runs for unknown key types too: they keep their panel colour but still get the locked
    // light. Neither shows before the door is inactive, because SetPanelColors picks the active
    // pair otherwise.
    LightInactiveColor = LightLockedColor;
    SetPanelColors();
}

void PrDoorManager::SetActive() {
    // Reads IsActive before the flip, so the roof ends up with the new value: unlocking shows it,
    // locking hides it. Carving and colours read the new value and must come after the flip.
    if (GameObject* roof = RoofRemove.get()) roof->SetActive(!IsActive);
    IsActive = !IsActive;
    SetNavigationCarve();
    SetPanelColors();
}

bool PrDoorManager::OpensFor(const GameObject& go) const {
    if (TargetObjects.empty()) return false;
    return (AffectCharacters && go.CompareTag(tags::Player)) || (AffectEnemys && go.CompareTag(tags::Enemy)) ||
           (AffectFriendlyAI && go.CompareTag(tags::AIPlayer));
}

void PrDoorManager::PlaySlide() {
    if (AudioSource* a = Audio.get(); a && !DoorSlideSFX.empty()) a->PlayOneShot(DoorSlideSFX);
}

// A player is known by its body, whichever of its colliders the contact came through.
GameObject& PrDoorManager::Visitor(Collider& other, bool leaving) const {
    // The door's own collider goes along so that the inventory can judge the contact against this
    // trigger. Whatever is not a player is judged by the object of the touching collider.
    const Collider* trigger = GetComponent<Collider>();
    GameObject* player = leaving ? PrTopDownCharInventory::PlayerLeaving(other, trigger) : PrTopDownCharInventory::PlayerTouching(other, trigger);
    return player ? *player : other.gameObject();
}

// Works on staying rather than entering, so a door unlocked while someone already waits in it
// still opens. The sound plays only when Action turns from false to true, not on every contact.
void PrDoorManager::OnTriggerStay(Collider& other) {
    if (!IsActive || !OpensFor(Visitor(other, false))) return;
    if (!Action) PlaySlide();
    Action = true;
}

// IsActive is not asked here: a visitor may leave after the door was locked, and Action left true
// would open the empty doorway at the next unlocking. If another visitor remains, its next stay
// sets Action again.
void PrDoorManager::OnTriggerExit(Collider& other) {
    if (!OpensFor(Visitor(other, true))) return;
    if (Action) PlaySlide();
    Action = false;
}

void PrDoorManager::Update() {
    // The share of the remaining way covered this frame: at 0.02 s and speed 2 it is 0.04, so a
    // leaf bound for 1 goes from 0 to 0.04, then to 0.0784. It slows as it nears the end, which is
    // why closing stops at approximately 0.
    const float f = world().time().deltaTime * DoorSpeed;
    const bool open = IsActive && Action;
    for (const Ref<GameObject>& leaf : TargetObjects) {
        GameObject* go = leaf.get();
        if (!go) continue;
        Vec3 p = go->transform().localPosition();
        // A leaf slides along its own x: the two leaves of a door hang under mirrored pivots.
        if (open)
            go->transform().SetLocalPosition(Vec3(math::Lerp(p.x, DoorX, f), p.y, p.z));
        else if (!math::Approximately(p.x, 0))
            go->transform().SetLocalPosition(Vec3(math::Lerp(p.x, 0.0f, f), p.y, p.z));
    }
    // Repeated each frame while open, so the roof stays hidden even if something shows it
    // meanwhile. Closing does not bring it back.
    if (open)
        if (GameObject* roof = RoofRemove.get()) roof->SetActive(false);
}

}  // namespace rescate
