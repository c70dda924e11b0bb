#pragma once
// A widget the player presses: interactable or not, showing its state as a tint of its
// graphic (the Graphic on its own object unless `targetGraphic` names another). The one a menu's
// navigator has focused wears a frame around it.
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
    Color focusColor{1.0f, 0.96f, 0.6f, 1};
    float focusFrame = 4;  // canvas units, drawn outside the rectangle

    bool pressed() const { return pressed_; }
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    bool receivesPointer() const override { return true; }
    void OnUiLayout(const UiFrame& frame) override;
    void OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) override;
    void OnDisable() override;

    // Pixels, from the last layout that reached it; `laidOutIn` is that layout's number.
    UiRect screenRect() const { return screen_; }
    int laidOutIn() const { return layoutPass_; }
    // Focusable by a menu navigator: interactable and on screen in the latest layout.
    bool Navigable() const;

protected:
    bool pressed_ = false;

private:
    UiRect screen_;
    int layoutPass_ = -1;
    Graphic* Target() const;
};

}  // namespace rescate::ui
