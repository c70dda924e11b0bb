#pragma once
// A uniform grid over the agents of one crowd step, rebuilt each step by counting sort: each
// agent lands in exactly one cell (by its centre), so a range query reads a few short runs of
// one array and never sees an agent twice. Cells are numbered block by block (square blocks of
// cells about a navigation tile wide), so walking `order()` visits the agents of one tile
// together and they read the same mesh data one after another.
#include <algorithm>
#include <cmath>
#include <vector>

namespace rescate {

class NavCrowdGrid {
public:
    struct Point {
        float x, z;
        float y, height;
        int id;
    };

    // Room for `agents` agents, so that Build does not allocate.
    void Reserve(int agents);
    // Sorts `points` into cells of at least `cellSize` metres (larger when the agents are spread
    // far apart, to bound the cell count), in blocks about `blockSize` metres wide. Agents of one
    // cell keep the order they came in.
    void Build(const Point* points, int count, float cellSize, float blockSize);

    // The agent ids cell by cell, block by block.
    const std::vector<int>& order() const { return order_; }

    // Calls `f(point)` for every agent whose cell meets the square of half side `r` around
    // (x, z); the points of a cell lie side by side.
    template <class F>
    void ForEachNear(float x, float z, float r, F&& f) const {
        if (order_.empty()) return;
        const int c0 = std::clamp(Cell(x - r - minX_), 0, nx_ - 1), c1 = std::clamp(Cell(x + r - minX_), 0, nx_ - 1);
        const int r0 = std::clamp(Cell(z - r - minZ_), 0, nz_ - 1), r1 = std::clamp(Cell(z + r - minZ_), 0, nz_ - 1);
        const int blockCells = 1 << shift_;
        for (int row = r0; row <= r1; ++row) {
            // The cells of a row inside one block are numbered one after another: one run each.
            for (int col = c0; col <= c1;) {
                const int last = std::min(c1, (col | (blockCells - 1)));
                const int end = start_[static_cast<size_t>(Index(last, row)) + 1];
                for (int k = start_[static_cast<size_t>(Index(col, row))]; k < end; ++k) f(sorted_[static_cast<size_t>(k)]);
                col = last + 1;
            }
        }
    }

private:
    int Cell(float d) const { return static_cast<int>(std::clamp(std::floor(d * invCell_), -1.0f, 1e6f)); }
    int Index(int col, int row) const {
        const int mask = (1 << shift_) - 1;
        const int block = (row >> shift_) * (nx_ >> shift_) + (col >> shift_);
        return (((block << shift_) + (row & mask)) << shift_) + (col & mask);
    }

    std::vector<int> order_;
    std::vector<Point> sorted_;  // the points in the order of order_
    std::vector<int> cellOf_;
    std::vector<int> start_;  // first index in order_ of each cell, plus one past the end
    float minX_ = 0, minZ_ = 0, invCell_ = 1;
    int nx_ = 1, nz_ = 1;  // whole blocks
    int shift_ = 0;        // a block is 2^shift_ cells a side
};

}  // namespace rescate
