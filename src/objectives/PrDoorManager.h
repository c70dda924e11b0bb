#pragma once
// An automatic sliding door. While unlocked (`IsActive`) whoever it opens for (players,
// enemies, AI companions) slides its leaves open by standing in its trigger; its panels and
// lights show whether it is unlocked, and while locked its leaves cut it out of the navigation
// mesh so enemies path around it.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class AudioSource;
class Light;
class Renderer;

class PrDoorManager : public Behaviour {
    RESCATE_CLASS(PrDoorManager, Behaviour)
public:
    bool IsActive = true;  // unlocked
    Ref<GameObject> RoofRemove;
    std::vector<Ref<GameObject>> TargetObjects;  // the leaves
    float DoorX = 1;       // local x of an open leaf, metres
    float DoorSpeed = 2;   // fraction per second of the remaining way
    bool AffectCharacters = true;
    bool AffectBullets = false;
    bool AffectEnemys = true;
    bool AffectFriendlyAI = true;
    bool Action = false;   // someone it opens for stands in the doorway
    std::string DoorSlideSFX;
    Ref<AudioSource> Audio;
    std::vector<Ref<Renderer>> DoorPanels;
    int materialSlot = 0;
    std::vector<Ref<Light>> PanelLights;
    Color ActiveColor{0, 1, 0, 1};
    Color InactiveColor{0, 0.25f, 0, 0.25f};
    Color ActualColor{0, 1, 0, 1};
    Color LightActualColor{0, 1, 0, 1};
    Color LightActiveColor{0, 0, 0, 0};
    Color LightInactiveColor{0, 0, 0, 0};
    Color LightLockedColor{0, 0, 0, 0};

    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Toggles the lock.
    void SetActive();
    void SetPanelColors();
    void SetNavigationCarve();
    // The device in front of it needs key `KeyType` (the device's numbering: Blue 1, Yellow 2,
    // Red 3): the locked panels take that colour.
    void SetKeyColors(int KeyType);
    void ResetActiveColor() { SetPanelColors(); }

private:
    bool OpensFor(const GameObject& go) const;
    GameObject& Visitor(Collider& other, bool leaving) const;
    void PlaySlide();
};

}  // namespace rescate
