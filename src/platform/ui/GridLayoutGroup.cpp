/*
 * Computes grid cells on demand: ColumnsFor settles the column count and Cell turns an index into
 * a rectangle in the units of the area, with nothing stored between calls.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace rescate::ui {

RESCATE_REFLECT(GridLayoutGroup) {
    r.field("cellSize", &GridLayoutGroup::cellSize);
    r.field("spacing", &GridLayoutGroup::spacing);
    r.field("columns", &GridLayoutGroup::columns);
    r.field("padding", &GridLayoutGroup::padding);
    r.field("childAlignment", &GridLayoutGroup::childAlignment);
}

int GridLayoutGroup::ColumnsFor(const UiRect& area, int count) const {
    if (columns > 0) return columns;
    float inner = area.width() - padding.x - padding.y;
    float step = cellSize.x + spacing.x;
    // The last column has no spacing after it, so one is added to the width: 320 with cells of 100
    // and spacing 10 gives 330 / 110 = 3. The small term keeps rounding error from losing a
    // column.
    int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)) : count;
    return std::max(1, fit);
}

UiRect GridLayoutGroup::Cell(int index, int count, const UiRect& area) const {
    int cols = ColumnsFor(area, count);
    // A short single row is aligned by the columns it fills, not by all that would fit.
    int usedCols = std::min(cols, std::max(count, 1));
    int rows = (count + cols - 1) / cols;
    float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float blockH = rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
    float freeW = area.width() - padding.x - padding.y - blockW;
    float freeH = area.height() - padding.z - padding.w - blockH;
    int col = index % cols, row = index / cols;
    float left = area.min.x + padding.x + freeW * AlignX(childAlignment) + col * (cellSize.x + spacing.x);
    float top = area.max.y - padding.z - freeH * AlignFromTop(childAlignment) - row * (cellSize.y + spacing.y);
    return {{left, top - cellSize.y}, {left + cellSize.x, top}};
}

}  // namespace rescate::ui
