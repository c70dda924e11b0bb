#pragma once
// The base of every UI behaviour: the UI system lays the canvas tree out once per frame and
// calls these hooks on the enabled UI behaviours of each active object, parents first.
#include "platform/core/Behaviour.h"
#include "platform/ui/UiFrame.h"

namespace rescate::ui {

class UiMeshBuilder;

struct UiPointer {
    int id = 0;            // -1 the mouse, otherwise the touch id
    Vec2 position{0, 0};   // pixels, origin bottom-left
    Vec2 pressPosition{0, 0};
};

class UiBehaviour : public Behaviour {
    RESCATE_CLASS(UiBehaviour, Behaviour)
public:
    // Before the object's children are laid out (sliders drive their fill, joysticks their knob).
    virtual void OnUiLayout(const UiFrame& frame) {}
    virtual void OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) {}

    // Takes presses: the top-most element under a pointer hands them to the nearest receiver
    // at or above it.
    virtual bool receivesPointer() const { return false; }
    // Stops pointers reaching what lies below, even without receiving them.
    virtual bool blocksPointer() const { return receivesPointer(); }
    // True to hold the pointer until it is released.
    virtual bool OnPointerDown(const UiPointer& p) { return false; }
    virtual void OnPointerDrag(const UiPointer& p) {}
    // `over`: released over this receiver; `cancelled`: the touch was lost.
    virtual void OnPointerUp(const UiPointer& p, bool over, bool cancelled) {}

    // True to keep this object and everything below it off the screen and out of pointer reach
    // this frame. Hidden behaviours are still laid out and keep running: nothing is switched
    // off, so no enable or disable hook fires and the tree being walked does not change.
    virtual bool hidesSubtree() const { return false; }
};

}  // namespace rescate::ui
