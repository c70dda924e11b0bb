#pragma once
// Marks an on-screen control (a stick, a touch button, or a group of them) as touch-only: it
// shows after the first touch and hides again once the keyboard, the mouse or a pad is used.
// While hidden it keeps working: a stick driven by the mouse aim or the autopilot still
// reports the direction it was given.
#include "platform/ui/UiBehaviour.h"

namespace rescate::ui {

class TouchControls : public UiBehaviour {
    RESCATE_CLASS(TouchControls, UiBehaviour)
public:
    bool alwaysShown = false;  // for layouts that must be seen without a touch screen

    bool shown() const;
    bool hidesSubtree() const override { return !shown(); }
};

}  // namespace rescate::ui
