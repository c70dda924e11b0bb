#pragma once
// Sizes a grid's cells from its own rectangle: full width less 90 / columns, an eighth of the
// height. Done at start and again whenever the rectangle changes size (a resized window).
#include "platform/core/Behaviour.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace rescate {

class AdjustGridLayoutCellSize : public Behaviour {
    RESCATE_CLASS(AdjustGridLayoutCellSize, Behaviour)
public:
    float columns = 1;
    Ref<ui::GridLayoutGroup> gridlayout;
    Ref<ui::RectTransform> layoutRect;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    static Vec2 CellFor(Vec2 rect, float columns);

protected:
    virtual Vec2 Cell(Vec2 rect) const { return CellFor(rect, columns); }
    void Adjust();
    Vec2 lastSize_{-1, -1};
};

// The second layout: ((width - 1000) / 4, (height - 400) / 3), logging the size it read.
class AdjustGridLayoutCellSize2 : public AdjustGridLayoutCellSize {
    RESCATE_CLASS(AdjustGridLayoutCellSize2, AdjustGridLayoutCellSize)
public:
    static Vec2 CellFor(Vec2 rect);

protected:
    Vec2 Cell(Vec2 rect) const override;
};

}  // namespace rescate
