#pragma once
// A text in a rectangle: DejaVu Sans (or Bold) at `fontSize` canvas units, wrapped to the
// rectangle's width unless `wrap` is off, aligned inside it. Layout is redone only when the
// text, its style or its size on screen change.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace rescate::ui {

class Text : public Graphic {
    RESCATE_CLASS(Text, Graphic)
public:
    std::string text;
    float fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    UiAlignment alignment = UiAlignment::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;

    Text() { raycastTarget = false; }  // labels let presses through to what they label
    void SetText(std::string t) { text = std::move(t); }
    // The layout of the last draw (lines, quads relative to the rectangle's bottom-left).
    const TextLayout& layout() const { return layout_; }
    // Lays the text out for a rectangle of `box` pixels at `pixelsPerUnit` (tests, measuring).
    const TextLayout& LayoutFor(Vec2 box, float pixelsPerUnit);

    void OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) override;

private:
    TextLayout layout_;
    std::string cachedText_;
    TextStyle cachedStyle_;
    Vec2 cachedBox_{-1, -1};
    uint64_t cachedGeneration_ = 0;
};

}  // namespace rescate::ui
