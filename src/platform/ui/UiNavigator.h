#pragma once
// Keyboard and gamepad use of a menu panel. One selectable below `scope` (this object when
// unset) has the focus and wears a frame; the arrow keys, the d-pad or the left stick move it
// to the nearest selectable in that direction, or along `order` where the layout needs a set
// sequence; Enter, E, pad A or the input map's use presses it (a slider steps with left and
// right instead); Escape or pad B runs onBack. Selectables that are not interactable or not on screen are passed over.
// The navigator enabled last leads: a panel opened over another has the keys until it closes.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Names.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiAction.h"

namespace rescate::ui {

class UiNavigator : public Behaviour {
    RESCATE_CLASS(UiNavigator, Behaviour)
public:
    Ref<Selectable> firstSelected;  // focused when the panel opens; unset: the first in order or in the tree
    Ref<GameObject> scope;
    std::vector<Ref<Selectable>> order;  // when set: up/left the previous, down/right the next (wrapping)
    std::vector<UiAction> onBack;
    bool moveHorizontal = true;  // off where left and right belong to the screen (the soldier carousel)
    bool moveVertical = true;
    int pad = 0;                 // the pad that drives it, 1..4; 0 any
    Name submitButton{"Use"};    // the input map's use presses too (rebound keys, scripted runs)
    float repeatDelay = 0.4f;    // seconds a direction is held before it repeats
    float repeatInterval = 0.15f;
    float sliderStep = 0.1f;     // of a slider's range per press
    // Set by a menu listening for a key to rebind: that key is no move or press.
    bool holdKeys = false;

    Selectable* focused() const { return focus_.get(); }
    void Focus(Selectable* s);
    // One step toward `dir` (x right, y up): false when nothing navigable lies that way.
    bool Move(Vec2 dir);
    // Presses the focused selectable as a click would.
    void Submit();
    void Back();

    // The UI system calls this once a frame on the navigator that leads.
    void Drive(float unscaledDt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    GameObject& Scope() const;
    void Candidates(std::vector<Selectable*>& out) const;
    // Keeps a usable focus: the current one, else the first usable.
    Selectable* EnsureFocus();
    bool Step(Selectable& from, Vec2 dir);

    Ref<Selectable> focus_;
    Vec2 held_{0, 0};
    float repeatIn_ = 0;
    mutable std::vector<Selectable*> scratch_;
};

}  // namespace rescate::ui
