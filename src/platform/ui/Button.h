#pragma once
// A button: a press and release over it, while interactable, runs its onClick actions.
#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiAction.h"

namespace rescate::ui {

class Button : public Selectable {
    RESCATE_CLASS(Button, Selectable)
public:
    std::vector<UiAction> onClick;

    // Runs the click as the player would (nothing when not interactable).
    void Click();
    // Code listeners, run after the data-bound actions.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    int clicks() const { return clicks_; }

    bool OnPointerDown(const UiPointer& p) override;
    void OnPointerUp(const UiPointer& p, bool over, bool cancelled) override;

private:
    std::vector<std::function<void()>> listeners_;
    int clicks_ = 0;
};

}  // namespace rescate::ui
