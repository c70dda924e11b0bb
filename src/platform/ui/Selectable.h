#pragma once
// A widget the player presses: interactable or not, showing its state as a tint of its
// graphic (the Graphic on its own object unless `targetGraphic` names another).
#include "platform/core/Handle.h"
#include "platform/ui/Graphic.h"

namespace rescate::ui {

class Selectable : public UiBehaviour {
    RESCATE_CLASS(Selectable, UiBehaviour)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressed_; }
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    bool receivesPointer() const override { return true; }
    void OnUiLayout(const UiFrame& frame) override;
    void OnDisable() override;

protected:
    bool pressed_ = false;

private:
    Graphic* Target() const;
};

}  // namespace rescate::ui
