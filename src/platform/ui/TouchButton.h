#pragma once
// A hold button of the touch controls (use, reload, roll, sprint): on press it sends
// `pressMessage` to its target, on release (or a lost touch) `releaseMessage`; with
// `heldButton` set it also holds that virtual button of the input model while pressed.
// Without a target the messages go to the object holding the button.
#include "platform/core/Handle.h"
#include "platform/core/Names.h"
#include "platform/ui/Selectable.h"

namespace rescate::ui {

class TouchButton : public Selectable {
    RESCATE_CLASS(TouchButton, Selectable)
public:
    Ref<GameObject> target;
    Name pressMessage;
    Name releaseMessage;
    Name heldButton;

    bool OnPointerDown(const UiPointer& p) override;
    void OnPointerUp(const UiPointer& p, bool over, bool cancelled) override;
    void OnDisable() override;

private:
    void Send(Name msg);
};

}  // namespace rescate::ui
