#pragma once
// A value between min and max set by dragging along the slider; the fill (and handle) follow
// it. onValueChanged actions receive the new value when they carry no argument of their own.
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiAction.h"

namespace rescate::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    RESCATE_CLASS(Slider, Selectable)
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // its anchors along the slider are driven: 0..fraction
    Ref<RectTransform> handleRect;  // its anchors along the slider are driven: fraction
    std::vector<UiAction> onValueChanged;

    // Clamps (and rounds with wholeNumbers); runs onValueChanged when the value changes.
    void SetValue(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool OnPointerDown(const UiPointer& p) override;
    void OnPointerDrag(const UiPointer& p) override;
    void OnPointerUp(const UiPointer& p, bool over, bool cancelled) override;
    void OnUiLayout(const UiFrame& frame) override;

private:
    float Clamp(float v) const;
    UiRect screen_;
};

}  // namespace rescate::ui
