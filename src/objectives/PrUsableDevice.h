#pragma once
// A console or switch a player character uses by standing at it and pressing use. It may ask
// for a coloured key (spent on the first accepted use), fills a progress bar over `UseDelay`
// seconds, then sends `MessageToSend` to its target (a door's "SetActive" unlocks it). Leaving
// it, or dying, cancels a use under way.
#include <string>

#include "character/UsableDeviceLink.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrTopDownCharInventory;
class TextMesh;

class PrUsableDevice : public Behaviour, public UsableDeviceLink {
    RESCATE_CLASS(PrUsableDevice, Behaviour)
public:
    // The device's own numbering, one above the key pickup's (whose Blue is 0).
    enum class Key { None = 0, Blue = 1, Yellow = 2, Red = 3 };

    bool IsEnabled = true;
    Ref<GameObject> AffectedTarget;
    std::string MessageToSend = "Action";
    float UseDelay = 1;  // seconds a use takes
    bool InUse = false;
    float InUseTimer = 0;  // seconds of the current use
    Ref<GameObject> User;
    Key KeyType = Key::None;
    Ref<GameObject> MeshSelector;
    Ref<GameObject> UseBar;
    Color UseBaseColor = Color::White();
    Ref<GameObject> UseBarParent;
    Ref<TextMesh> UseText;
    std::string InteractIcon;
    // After its first completed use the device switches itself off (a door opened for good
    // is not locked again by a second press).
    bool oneUse = false;

    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void Use();
    void ResetUse();
    void CancelUse() override;

    bool DeviceEnabled() const override { return IsEnabled; }
    void BeginUse(GameObject& user) override;

    // The prompt for a character holding `inv`'s keys: "Use", or "Need <colour> Key".
    std::string PromptFor(const PrTopDownCharInventory& inv) const;

private:
    bool HasKeyFor(const PrTopDownCharInventory& inv) const;
    void ShowPrompt(const PrTopDownCharInventory& inv);
    bool hasUser_ = false;  // a character started the use (it may vanish before the end)
};

}  // namespace rescate
