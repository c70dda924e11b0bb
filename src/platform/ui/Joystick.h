#pragma once
// An on-screen stick. Horizontal and Vertical run -1..1: the pointer's offset from the stick's
// centre divided by the background's radius (half travel gives 0.5), clamped to the unit
// circle, zero inside the dead zone. The background is a direct child of the joystick object
// and the handle a child of the background, anchored at its centre.
// With axis names set, the values are also written into the input model as virtual axes.
#include "platform/core/Handle.h"
#include "platform/core/Names.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBehaviour.h"

namespace rescate::ui {

enum class JoystickAxes { Both, Horizontal, Vertical };

class Joystick : public UiBehaviour {
    RESCATE_CLASS(Joystick, UiBehaviour)
public:
    float handleRange = 1;  // how far the handle travels, in background radii
    float deadZone = 0;
    JoystickAxes axisOptions = JoystickAxes::Both;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    Name horizontalAxis;  // virtual axes written into the input model; empty: none
    Name verticalAxis;
    Name heldButton;      // a virtual button held while the stick is touched

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vec2 Direction() const { return input_; }
    bool held() const { return held_; }
    // Drives the stick from elsewhere (the mouse aiming on desktop); kept until changed, and
    // ignored while a pointer holds the stick.
    void SetInput(Vec2 v);

    bool receivesPointer() const override { return true; }
    bool OnPointerDown(const UiPointer& p) override;
    void OnPointerDrag(const UiPointer& p) override;
    void OnPointerUp(const UiPointer& p, bool over, bool cancelled) override;
    void OnUiLayout(const UiFrame& frame) override;
    void OnDisable() override;

protected:
    // Where the stick's centre is when a press starts at `press` (the fixed stick ignores it).
    virtual Vec2 CentreFor(Vec2 press) const { return restCentre_; }
    virtual bool movesBackground() const { return false; }
    virtual void OnReleased() {}
    void Publish();

    Vec2 input_{0, 0};
    Vec2 centre_{0, 0};       // pixels, while held
    Vec2 restCentre_{0, 0};   // pixels, from the last layout
    float radius_ = 1;        // pixels, from the last layout
    bool held_ = false;
    bool placeBackground_ = false;
};

}  // namespace rescate::ui
