#pragma once
// An objective item: taken like a pickup, with no effect of its own; it only tells the
// objectives above it that it was taken, then goes.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "records/PrPlayerSettings.h"

namespace rescate {

class Renderer;
class TextMesh;

class PrActivableObject : public Behaviour {
    RESCATE_CLASS(PrActivableObject, Behaviour)
public:
    Ref<GameObject> Player;
    Ref<Renderer> MeshSelector;
    bool ShowSelectorAlways = false;
    Ref<PrPlayerSettings> ColorSetup;
    bool activeColor = false;
    bool showText = false;
    Ref<TextMesh> UseText;
    std::string itemName = "item";
    std::vector<std::string> weaponNames;

    void Awake() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void SetName() {}
    void Initialize();
    void ChangeColor();
    void PickupObjectNow(int ActiveWeapon);

private:
    void ShowHighlight();
};

}  // namespace rescate
