/*
 * Maps a pointer position along the slider to a value and shows that value through the anchors of
 * the fill and handle. Press and drag go through SetNormalizedValue to SetValue, where the value
 * is clamped, stored and announced. The drag uses the rectangle saved by the last layout.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Reflect.h"

RESCATE_ENUM_NAMES(rescate::ui::SliderDirection, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

namespace rescate::ui {

RESCATE_REFLECT(Slider) {
    r.field("value", &Slider::value);
    r.field("minValue", &Slider::minValue);
    r.field("maxValue", &Slider::maxValue);
    r.field("wholeNumbers", &Slider::wholeNumbers);
    r.field("direction", &Slider::direction);
    r.field("fillRect", &Slider::fillRect);
    r.field("handleRect", &Slider::handleRect);
    r.field("onValueChanged", &Slider::onValueChanged);
    r.message<&Slider::SetValue>("SetValue");
}

float Slider::Clamp(float v) const {
    // The ends may be given in either order, so they are sorted before clamping.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = math::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    // Dragging within the same step leaves the value equal, so the actions do not run again.
    if (v == value) return;
    value = v;
    InvokeAll(onValueChanged, gameObject(), Arg(value));
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. Reversed ends work: from 10 to 0, a value of 2.5 gives
    // 0.75.
    return maxValue == minValue ? 0.0f : math::Clamp01((Clamp(value) - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(t)); }

bool Slider::OnPointerDown(const UiPointer& p) {
    if (!IsInteractable()) return false;
    pressed_ = true;
    OnPointerDrag(p);
    return true;
}

void Slider::OnPointerDrag(const UiPointer& p) {
    // A slider that stops being interactable during a drag ignores further movement, though
    // pressed_ stays set until release or disable.
    if (!pressed_ || !IsInteractable()) return;
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float len = vertical ? screen_.height() : screen_.width();
    if (len <= 0) return;
    float t = vertical ? (p.position.y - screen_.min.y) / len : (p.position.x - screen_.min.x) / len;
    // Screen y grows upward, so top to bottom is the reversed vertical case.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerUp(const UiPointer&, bool, bool) { pressed_ = false; }

void Slider::OnUiLayout(const UiFrame& frame) {
    Selectable::OnUiLayout(frame);
    // Selectable's rectangle is private to it, so the slider keeps its own for dragging.
    screen_ = frame.screen();
    float t = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
    if (RectTransform* f = fillRect.get()) {
        // At fraction 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. The anchors across
        // the slider are left alone.
        f->anchorMin[axis] = reverse ? 1 - t : 0;
        f->anchorMax[axis] = reverse ? 1 : t;
    }
    if (RectTransform* h = handleRect.get()) {
        float at = reverse ? 1 - t : t;
        h->anchorMin[axis] = at;
        h->anchorMax[axis] = at;
    }
}

}  // namespace rescate::ui
