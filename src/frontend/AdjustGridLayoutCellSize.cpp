/*
 * Keeps a grid's cells fitted to a rectangle. Awake fills empty references from the same object,
 * Start forces a layout and sizes once, and LateUpdate calls Adjust again when the size differs
 * from lastSize_. Adjust asks the virtual Cell, so the second class changes only the formula.
 */
#include "frontend/AdjustGridLayoutCellSize.h"

#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace rescate {

RESCATE_REFLECT(AdjustGridLayoutCellSize) {
    r.field("columns", &AdjustGridLayoutCellSize::columns)
        .field("gridlayout", &AdjustGridLayoutCellSize::gridlayout)
        .field("layoutRect", &AdjustGridLayoutCellSize::layoutRect);
}

RESCATE_REFLECT(AdjustGridLayoutCellSize2) {}

void AdjustGridLayoutCellSize::Awake() {
    if (!gridlayout) gridlayout = GetComponent<ui::GridLayoutGroup>();
    if (!layoutRect) layoutRect = GetComponent<ui::RectTransform>();
}

void AdjustGridLayoutCellSize::Start() {
    ui::UiSystem::Of(world()).Layout();  // the rectangle is known only once laid out
    Adjust();
}

void AdjustGridLayoutCellSize::LateUpdate() {
    // Before the first layout the rectangle has no usable size.
    if (ui::RectTransform* r = layoutRect.get(); r && r->laidOut()) {
        Vec2 size = r->rect().size();
        if (size != lastSize_) Adjust();
    }
}

void AdjustGridLayoutCellSize::Adjust() {
    ui::RectTransform* r = layoutRect.get();
    ui::GridLayoutGroup* g = gridlayout.get();
    if (!r || !g) return;
    lastSize_ = r->rect().size();
    g->cellSize = Cell(lastSize_);
}

Vec2 AdjustGridLayoutCellSize::CellFor(Vec2 rect, float columns) {
    // A 990 by 800 rectangle with 3 columns gives cells of 960 by 100; columns must not be 0.
    return {rect.x + (-90.0f / columns), rect.y * 0.125f};
}

// An 1800 by 1000 rectangle gives cells of 200 by 200.
Vec2 AdjustGridLayoutCellSize2::CellFor(Vec2 rect) { return {(rect.x - 1000) * 0.25f, (rect.y - 400) / 3}; }

Vec2 AdjustGridLayoutCellSize2::Cell(Vec2 rect) const {
    std::ostringstream w, h;
    w << "with:" << rect.x;
    h << "height:" << rect.y;
    Log::Info(w.str());
    Log::Info(h.str());
    return CellFor(rect);
}

}  // namespace rescate
