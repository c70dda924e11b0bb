/*
 * Works out an element's rectangle from its parent's. Layout finds the size and pivot position in
 * parent units, then stores a frame with the pivot's screen position as origin and the accumulated
 * scale as k, ready to serve as the parent frame of a child.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Reflect.h"

namespace rescate::ui {

RESCATE_REFLECT(RectTransform) {
    r.field("anchorMin", &RectTransform::anchorMin);
    r.field("anchorMax", &RectTransform::anchorMax);
    r.field("pivot", &RectTransform::pivot);
    r.field("anchoredPosition", &RectTransform::anchoredPosition);
    r.field("sizeDelta", &RectTransform::sizeDelta);
    r.field("scale", &RectTransform::scale);
}

Vec2 RectTransform::EffectiveScale() const {
    const Vec3& s = transform().localScale();
    return scale * Vec2(s.x, s.y);
}

Vec2 RectTransform::TransformOffset() const {
    const Vec3& p = transform().localPosition();
    return {p.x, p.y};
}

Vec2 RectTransform::SizeIn(const UiRect& parentLocal) const {
    // Anchors at 0 and 1 in a 400 wide parent with a sizeDelta of -20 give 380; equal anchors
    // leave just sizeDelta.
    return parentLocal.size() * (anchorMax - anchorMin) + sizeDelta;
}

Vec2 RectTransform::AnchorReference(const UiRect& parentLocal) const {
    Vec2 a0 = parentLocal.min + parentLocal.size() * anchorMin;
    Vec2 a1 = parentLocal.min + parentLocal.size() * anchorMax;
    return a0 + (a1 - a0) * pivot;
}

void RectTransform::PlaceAt(Vec2 screen, const UiFrame& parent) {
    // Solves Layout's pivot formula for anchoredPosition. The stored frame stays as it was until
    // the next layout.
    anchoredPosition = parent.ToLocal(screen) - AnchorReference(parent.local) - TransformOffset();
}

const UiFrame& RectTransform::Layout(const UiFrame& parent, const UiRect* cell) {
    Vec2 size, pivotPos;
    if (cell) {
        size = cell->size();
        // A cell replaces anchors, anchored position and sizeDelta, but the Transform's offset
        // still shifts the element.
        pivotPos = cell->min + size * pivot + TransformOffset();
    } else {
        size = SizeIn(parent.local);
        pivotPos = AnchorReference(parent.local) + anchoredPosition + TransformOffset();
    }
    UiFrame f;
    f.origin = parent.ToScreen(pivotPos);
    f.k = parent.k * EffectiveScale();
    // Local zero is the pivot: width 100 with pivot 0.25 runs from -25 to 75.
    f.local = {-size * pivot, size * (Vec2(1, 1) - pivot)};
    SetLayout(f, parent);
    return frame_;
}

void RectTransform::SetLayout(const UiFrame& f, const UiFrame& parent) {
    frame_ = f;
    parentFrame_ = parent;
    laidOut_ = true;
}

}  // namespace rescate::ui
