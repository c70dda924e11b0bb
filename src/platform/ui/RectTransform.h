#pragma once
// The 2D placement of a UI element inside its parent's rectangle. The engine Transform stays
// the object's 3D pose; of it the UI reads only the local position (x, y), added to the
// anchored position, and the local scale (x, y), multiplied into `scale`, so game code that
// moves or scales HUD objects through their Transform works as expected.
#include "platform/core/Behaviour.h"
#include "platform/ui/UiFrame.h"

namespace rescate::ui {

class RectTransform : public Behaviour {
    RESCATE_CLASS(RectTransform, Behaviour)
public:
    // Anchors and pivot are fractions of the parent rectangle / of this one, (0, 0) bottom-left.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // pivot offset from the anchors' reference point, parent units
    Vec2 sizeDelta{100, 100};     // size minus the anchors' span
    Vec2 scale{1, 1};

    // --- results of the last layout ----------------------------------------------------------
    bool laidOut() const { return laidOut_; }
    const UiFrame& frame() const { return frame_; }
    const UiFrame& parentFrame() const { return parentFrame_; }
    // In local units, relative to the pivot (so its size is the element's size).
    const UiRect& rect() const { return frame_.local; }
    UiRect screenRect() const { return frame_.screen(); }
    Vec2 ScreenToLocal(Vec2 screen) const { return frame_.ToLocal(screen); }
    // Moves the pivot to a screen point, by changing the anchored position.
    void SetScreenPosition(Vec2 screen) { PlaceAt(screen, parentFrame_); }
    void PlaceAt(Vec2 screen, const UiFrame& parent);

    // --- layout ------------------------------------------------------------------------------
    Vec2 EffectiveScale() const;
    Vec2 TransformOffset() const;
    Vec2 SizeIn(const UiRect& parentLocal) const;
    // The anchors' reference point for the pivot, in the parent's local units.
    Vec2 AnchorReference(const UiRect& parentLocal) const;
    // Lays this element out in `parent`, or in `cell` (parent units) when a layout group drives it.
    const UiFrame& Layout(const UiFrame& parent, const UiRect* cell);
    // Sets the result directly (a canvas's own rectangle is the screen).
    void SetLayout(const UiFrame& f, const UiFrame& parent);

private:
    UiFrame frame_;
    UiFrame parentFrame_;
    bool laidOut_ = false;
};

}  // namespace rescate::ui
