#pragma once
// Places the active children that have a RectTransform in cells, row by row from the top-left,
// overriding their anchors, positions and sizes (their pivot and scale still apply).
#include "platform/core/Behaviour.h"
#include "platform/ui/UiAlignment.h"
#include "platform/ui/UiRect.h"

namespace rescate::ui {

class GridLayoutGroup : public Behaviour {
    RESCATE_CLASS(GridLayoutGroup, Behaviour)
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int columns = 0;             // 0: as many as fit the width
    Vec4 padding{0, 0, 0, 0};    // left, right, top, bottom
    UiAlignment childAlignment = UiAlignment::UpperLeft;

    int ColumnsFor(const UiRect& area, int count) const;
    // Cell `index` of `count` in the parent's local rectangle.
    UiRect Cell(int index, int count, const UiRect& area) const;
};

}  // namespace rescate::ui
