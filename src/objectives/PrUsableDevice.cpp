/*
 * Runs a use from start to finish. BeginUse records the user and calls Use, which takes a key if
 * one is needed and sets `InUse`; Update then fills the bar until ResetUse sends the message to
 * the target. CancelUse is the other way out and sends the target nothing. `KeyType` doubles as
 * state: it becomes None once a key is spent, so later uses are free.
 */
#include "objectives/PrUsableDevice.h"

#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "weapons/TagsAndMessages.h"

RESCATE_ENUM_NAMES(rescate::PrUsableDevice::Key, "None", "Blue", "Yellow", "Red");

namespace rescate {

RESCATE_REFLECT(PrUsableDevice) {
    using C = PrUsableDevice;
    r.field("IsEnabled", &C::IsEnabled)
        .field("AffectedTarget", &C::AffectedTarget)
        .field("MessageToSend", &C::MessageToSend)
        .field("UseDelay", &C::UseDelay)
        .field("InUse", &C::InUse)
        .field("InUseTimer", &C::InUseTimer)
        .field("User", &C::User)
        .field("KeyType", &C::KeyType)
        .field("MeshSelector", &C::MeshSelector)
        .field("UseBar", &C::UseBar)
        .field("UseBaseColor", &C::UseBaseColor)
        .field("UseBarParent", &C::UseBarParent)
        .field("UseText", &C::UseText)
        .field("InteractIcon", &C::InteractIcon)
        .field("oneUse", &C::oneUse);
    r.message<&C::Use>("Use").message<&C::ResetUse>("ResetUse").message<&C::CancelUse>("CancelUse");
}

namespace {
const char* KeyName(PrUsableDevice::Key k) {
    switch (k) {
        case PrUsableDevice::Key::Blue: return "Blue";
        case PrUsableDevice::Key::Yellow: return "Yellow";
        case PrUsableDevice::Key::Red: return "Red";
        case PrUsableDevice::Key::None: break;
    }
    return "";
}

// Returns a pointer to the count itself so that Use can test and lower the same field. It is null
// for None, which has no counter.
int* Counter(PrTopDownCharInventory& inv, PrUsableDevice::Key k) {
    switch (k) {
        case PrUsableDevice::Key::Blue: return &inv.BlueKeys;
        case PrUsableDevice::Key::Yellow: return &inv.YellowKeys;
        case PrUsableDevice::Key::Red: return &inv.RedKeys;
        case PrUsableDevice::Key::None: break;
    }
    return nullptr;
}

// The bar may be a UI image or a rendered mesh; the image is tried first.
void SetBarColor(GameObject& bar, const Color& c) {
    if (auto* img = bar.GetComponent<ui::Image>())
        img->color = c;
    else if (Renderer* r = bar.GetComponent<Renderer>())
        r->material().SetColor(c);
}
}  // namespace

// Hides the selector and the bar's parent until they are needed. The parent is what gets shown and
// hidden later, so a bar without one keeps its own visibility.
void PrUsableDevice::Start() {
    if (GameObject* sel = MeshSelector.get()) {
        sel->SetActive(false);
        UseText = sel->GetComponentInChildren<TextMesh>(true);
    }
    if (GameObject* bar = UseBar.get()) {
        SetBarColor(*bar, UseBaseColor);
        if (Transform* p = bar->transform().parent()) {
            UseBarParent = &p->gameObject();
            p->gameObject().SetActive(false);
        }
    }
    // Tells the target which colour it is locked with, in this device's numbering, so Blue arrives
    // as 1.
    if (KeyType != Key::None)
        if (GameObject* target = AffectedTarget.get()) target->SendMessage(msg::SetKeyColors, static_cast<int>(KeyType));
}

bool PrUsableDevice::HasKeyFor(const PrTopDownCharInventory& inv) const {
    switch (KeyType) {
        case Key::None: return true;
        case Key::Blue: return inv.BlueKeys >= 1 || inv.FullKeys >= 1;
        case Key::Yellow: return inv.YellowKeys >= 1 || inv.FullKeys >= 1;
        case Key::Red: return inv.RedKeys >= 1 || inv.FullKeys >= 1;
    }
    return false;
}

std::string PrUsableDevice::PromptFor(const PrTopDownCharInventory& inv) const {
    if (HasKeyFor(inv)) return "Use";
    return std::string("Need ") + KeyName(KeyType) + " Key";
}

// A device without a key requirement keeps the text it already has. The same holds once a key has
// been spent, as `KeyType` is None from then on.
void PrUsableDevice::ShowPrompt(const PrTopDownCharInventory& inv) {
    TextMesh* text = UseText.get();
    if (!text || KeyType == Key::None) return;
    const bool ok = HasKeyFor(inv);
    text->text = PromptFor(inv);
    text->color = ok ? Color::White() : Color(1, 0, 0, 1);
    text->lineSpacing = 1;
}

void PrUsableDevice::OnTriggerStay(Collider& other) {
    GameObject* player = PrTopDownCharInventory::PlayerTouching(other, GetComponent<Collider>());
    if (!player || !MeshSelector || !IsEnabled) return;
    GameObject& go = *player;
    MeshSelector->SetActive(true);
    // With no target set, the player standing here becomes the target, which lets Update run and
    // sends the final message to that player. OnTriggerExit clears it again.
    if (!AffectedTarget) AffectedTarget = &go;
    if (PrTopDownCharInventory* inv = go.GetComponent<PrTopDownCharInventory>()) ShowPrompt(*inv);
}

void PrUsableDevice::OnTriggerExit(Collider& other) {
    GameObject* player = PrTopDownCharInventory::PlayerLeaving(other, GetComponent<Collider>());
    if (!player) return;
    GameObject& go = *player;
    // Walking away from the console stops the use.
    if (InUse && User.get() == &go) CancelUse();
    // OnTriggerStay borrows the player as target only when there is a selector, so returning here
    // leaves no borrowed target behind.
    if (!MeshSelector) return;
    MeshSelector->SetActive(false);
    if (AffectedTarget.get() == &go) AffectedTarget = nullptr;
}

void PrUsableDevice::BeginUse(GameObject& user) {
    User = &user;
    // Lets Update tell a user that has vanished from a use started by the "Use" message alone,
    // which may have no user at all.
    hasUser_ = true;
    Use();
}

void PrUsableDevice::Use() {
    if (KeyType == Key::None) {
        InUse = true;
    } else {
        GameObject* user = User.get();
        PrTopDownCharInventory* inv = user ? user->GetComponent<PrTopDownCharInventory>() : nullptr;
        int* own = inv ? Counter(*inv, KeyType) : nullptr;
        // A key of the matching colour is spent before a master key: with one blue and one full
        // key, a blue device leaves the full one. A keyed device used without a user or inventory
        // falls through to the refusal.
        if (own && *own >= 1) {
            --*own;
        } else if (inv && inv->FullKeys >= 1) {
            --inv->FullKeys;
        } else {
            // No key: the prompt says which one is missing.
            if (inv) ShowPrompt(*inv);
            CancelUse();
            return;
        }
        // `inv` cannot be null here, since both branches that spend a key require it.
        inv->RefreshKeysHUD();
        // The key is paid for at the start, and CancelUse does not restore `KeyType`. A player who
        // walks away keeps the device unlocked but does not get the key back.
        KeyType = Key::None;
        InUse = true;
    }
    if (GameObject* target = AffectedTarget.get()) target->SendMessage(msg::ResetActiveColor);
    if (InUse)
        if (GameObject* p = UseBarParent.get()) p->SetActive(true);
    InUseTimer = 0;
}

void PrUsableDevice::Update() {
    if (!IsEnabled || !AffectedTarget || !InUse) return;
    // A user that died or vanished mid-use ends it.
    GameObject* user = User.get();
    if (hasUser_ && (!user || !user->CompareTag(tags::Player))) {
        CancelUse();
        return;
    }
    // A `UseDelay` of 0 skips this branch, so the use completes on the first Update.
    if (InUseTimer < UseDelay) {
        InUseTimer += world().time().deltaTime;
        // The bar's width is the share of the delay that has passed: 0.5 s of a 2 s delay gives
        // 0.25. The time is added before the division, so the last step can go slightly above 1.
        if (GameObject* bar = UseBar.get()) bar->transform().SetLocalScale(Vec3(UseDelay > 0 ? InUseTimer / UseDelay : 1, 0.6f, 0));
    } else {
        ResetUse();
    }
}

// Completes the use, despite its name. The use state is cleared before the message goes out, so a
// handler that looks back at this device finds it idle, while `User` is still set at that moment.
void PrUsableDevice::ResetUse() {
    if (GameObject* p = UseBarParent.get()) p->SetActive(false);
    InUse = false;
    InUseTimer = 0;
    hasUser_ = false;
    if (GameObject* target = AffectedTarget.get()) target->SendMessage(Name(MessageToSend));
    if (GameObject* user = User.get()) {
        user->SendMessage(msg::StopUse);
        User = nullptr;
        if (GameObject* bar = UseBar.get()) bar->transform().SetLocalScale(Vec3(0, 1, 1));
    }
    // Once disabled, the device ignores Update and shows no more prompts, so the selector is
    // hidden here rather than waiting for the player to leave.
    if (oneUse) {
        IsEnabled = false;
        if (GameObject* sel = MeshSelector.get()) sel->SetActive(false);
    }
}

// Ends a use without sending `MessageToSend`. Use also calls it when a key is missing, so that the
// user still gets StopUse and is released.
void PrUsableDevice::CancelUse() {
    if (GameObject* p = UseBarParent.get()) p->SetActive(false);
    InUse = false;
    InUseTimer = 0;
    hasUser_ = false;
    if (GameObject* user = User.get()) {
        user->SendMessage(msg::StopUse);
        User = nullptr;
    }
}

}  // namespace rescate
