#include "platform/navigation/NavCrowdGrid.h"

namespace rescate {

namespace {

// Cells per agent at most: enough for sparse crowds, and the cell array stays small.
constexpr int kCellsPerAgent = 8;
constexpr int kMinCells = 64;

int MaxCells(size_t agents) { return std::max(kMinCells, static_cast<int>(agents) * kCellsPerAgent); }

}  // namespace

void NavCrowdGrid::Reserve(int agents) {
    const size_t n = static_cast<size_t>(std::max(agents, 0));
    if (order_.capacity() < n) {
        order_.reserve(n);
        sorted_.reserve(n);
        cellOf_.reserve(n);
    }
    const size_t cells = static_cast<size_t>(MaxCells(n)) + 1;
    if (start_.capacity() < cells) start_.reserve(cells);
}

void NavCrowdGrid::Build(const Point* points, int count, float cellSize, float blockSize) {
    order_.clear();
    sorted_.clear();
    cellOf_.clear();
    if (count <= 0) {
        start_.assign(2, 0);
        nx_ = nz_ = 1;
        shift_ = 0;
        return;
    }
    float maxX = points[0].x, maxZ = points[0].z;
    minX_ = maxX;
    minZ_ = maxZ;
    for (int i = 1; i < count; ++i) {
        minX_ = std::min(minX_, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minZ_ = std::min(minZ_, points[i].z);
        maxZ = std::max(maxZ, points[i].z);
    }
    // Coarser cells when the agents spread far: the cell count stays bounded by the agent count.
    const int maxCells = MaxCells(static_cast<size_t>(count));
    float cs = std::max(cellSize, 1e-3f);
    for (;;) {
        // The largest power of two cells that fits in a block, at most 8.
        const float cells = blockSize / cs;
        shift_ = cells >= 8 ? 3 : cells >= 4 ? 2 : cells >= 2 ? 1 : 0;
        const double b = static_cast<double>(1 << shift_);
        const double gx = std::ceil((std::floor((maxX - minX_) / cs) + 1) / b) * b;
        const double gz = std::ceil((std::floor((maxZ - minZ_) / cs) + 1) / b) * b;
        if (gx * gz <= maxCells) {
            nx_ = static_cast<int>(gx);
            nz_ = static_cast<int>(gz);
            break;
        }
        cs *= 2;
    }
    invCell_ = 1.0f / cs;
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    start_.assign(cells + 1, 0);
    for (int i = 0; i < count; ++i) {
        const int cx = std::min(Cell(points[i].x - minX_), nx_ - 1);
        const int cz = std::min(Cell(points[i].z - minZ_), nz_ - 1);
        const int c = Index(cx, cz);
        cellOf_.push_back(c);
        ++start_[static_cast<size_t>(c) + 1];
    }
    for (size_t c = 1; c <= cells; ++c) start_[c] += start_[c - 1];
    order_.resize(static_cast<size_t>(count));
    sorted_.resize(static_cast<size_t>(count));
    // Placed from the back of each cell, walking the points backwards: stable, no second array.
    for (int i = count - 1; i >= 0; --i) {
        const size_t c = static_cast<size_t>(cellOf_[static_cast<size_t>(i)]);
        const size_t k = static_cast<size_t>(--start_[c + 1]);
        sorted_[k] = points[i];
        order_[k] = points[i].id;
    }
    // start_[c + 1] now holds the first index of cell c: shift back by one.
    for (size_t c = 0; c < cells; ++c) start_[c] = start_[c + 1];
    start_[cells] = count;
}

}  // namespace rescate
