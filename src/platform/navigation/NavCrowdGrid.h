#pragma once
// A uniform grid over the agents of one crowd step, rebuilt each step by counting sort: each
// agent lands in exactly one cell (by its centre), and the agents of a grid row are contiguous
// in `order()`, so a range query reads a few short runs of one array and never sees an agent
// twice.
#include <algorithm>
#include <cmath>
#include <vector>

namespace rescate {

class NavCrowdGrid {
public:
    struct Point {
        float x, z;
        int id;
    };

    // Room for `agents` agents, so that Build does not allocate.
    void Reserve(int agents);
    // Sorts `points` into cells of at least `cellSize` metres (larger when the agents are spread
    // far apart, to bound the cell count). Agents of one cell keep the order they came in.
    void Build(const Point* points, int count, float cellSize);

    // The agent ids cell by cell, row by row.
    const std::vector<int>& order() const { return order_; }

    // Calls `f(id)` for every agent whose cell meets the square of half side `r` around (x, z).
    template <class F>
    void ForEachNear(float x, float z, float r, F&& f) const {
        if (order_.empty()) return;
        const int c0 = std::clamp(Cell(x - r - minX_), 0, nx_ - 1), c1 = std::clamp(Cell(x + r - minX_), 0, nx_ - 1);
        const int r0 = std::clamp(Cell(z - r - minZ_), 0, nz_ - 1), r1 = std::clamp(Cell(z + r - minZ_), 0, nz_ - 1);
        for (int row = r0; row <= r1; ++row) {
            const int begin = start_[static_cast<size_t>(row * nx_ + c0)];
            const int end = start_[static_cast<size_t>(row * nx_ + c1 + 1)];
            for (int k = begin; k < end; ++k) f(order_[static_cast<size_t>(k)]);
        }
    }

private:
    int Cell(float d) const { return static_cast<int>(std::clamp(std::floor(d * invCell_), -1.0f, 1e6f)); }

    std::vector<int> order_;
    std::vector<int> cellOf_;
    std::vector<int> start_;  // first index in order_ of each cell, plus one past the end
    float minX_ = 0, minZ_ = 0, invCell_ = 1;
    int nx_ = 1, nz_ = 1;
};

}  // namespace rescate
