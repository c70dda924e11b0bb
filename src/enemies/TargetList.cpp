#include "enemies/TargetList.h"

#include <algorithm>
#include <cmath>

namespace rescate {
namespace {
// Short lists are walked whole: a grid would cost more than it saves.
constexpr size_t kWalkWhole = 24;
constexpr int kMaxCells = 128;  // per side
}  // namespace

bool TargetList::Holds(const std::vector<Ref<GameObject>>& refs) const {
    if (refs.size() != refs_.size()) return false;
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i].index() != refs_[i].index() || refs[i].gen() != refs_[i].gen()) return false;
    return true;
}

void TargetList::Reserve(size_t targets) {
    refs_.reserve(targets);
    entries_.reserve(targets);
    if (targets <= kWalkWhole) return;
    sorted_.reserve(targets);
    // A cell is at least as wide as two targets' share of the floor and at least a 1/kMaxCells
    // of each side, so the grid has at most targets / 2 + 2 * kMaxCells + 1 cells; a little
    // more for rounding.
    const size_t most = static_cast<size_t>(kMaxCells) * kMaxCells;
    const size_t cells = std::min(most, targets / 2 + 2 * static_cast<size_t>(kMaxCells) + 4);
    cells_.reserve(cells + 1);
    next_.reserve(cells);
}

void TargetList::Index(int frame) {
    frame_ = frame;
    entries_.clear();
    // One step to the room the list needs, not a doubling at a time.
    entries_.reserve(refs_.size());
    for (size_t i = 0; i < refs_.size(); ++i)
        if (GameObject* go = refs_[i].get())
            entries_.push_back({go->transform().position() + Vec3(0, eyeHeight_, 0), static_cast<int>(i)});
    cells_.clear();
    nx_ = nz_ = 0;
    if (entries_.size() <= kWalkWhole) return;
    float maxX = entries_[0].eye.x, maxZ = entries_[0].eye.z;
    minX_ = maxX;
    minZ_ = maxZ;
    for (const Entry& e : entries_) {
        minX_ = std::min(minX_, e.eye.x);
        minZ_ = std::min(minZ_, e.eye.z);
        maxX = std::max(maxX, e.eye.x);
        maxZ = std::max(maxZ, e.eye.z);
    }
    const float w = maxX - minX_ + 1, d = maxZ - minZ_ + 1;
    // About two targets a cell where they spread evenly.
    cell_ = std::max({1.0f, std::sqrt(w * d * 2 / static_cast<float>(entries_.size())), w / kMaxCells, d / kMaxCells});
    nx_ = std::max(1, std::min(kMaxCells, static_cast<int>(w / cell_) + 1));
    nz_ = std::max(1, std::min(kMaxCells, static_cast<int>(d / cell_) + 1));
    auto cellOf = [&](const Vec3& p) {
        const int cx = std::clamp(static_cast<int>((p.x - minX_) / cell_), 0, nx_ - 1);
        const int cz = std::clamp(static_cast<int>((p.z - minZ_) / cell_), 0, nz_ - 1);
        return cz * nx_ + cx;
    };
    cells_.assign(static_cast<size_t>(nx_ * nz_) + 1, 0);
    for (const Entry& e : entries_) ++cells_[static_cast<size_t>(cellOf(e.eye)) + 1];
    for (size_t c = 1; c < cells_.size(); ++c) cells_[c] += cells_[c - 1];
    sorted_.resize(entries_.size());
    next_.assign(cells_.begin(), cells_.end() - 1);
    for (const Entry& e : entries_) sorted_[next_[static_cast<size_t>(cellOf(e.eye))]++] = e;
    entries_.swap(sorted_);
}

TargetList::Pick TargetList::Closest(const Vec3& from, float bound) const {
    Pick best{-1, bound};
    auto consider = [&](const Entry& e) {
        const float dist = math::Distance(from, e.eye);
        if (dist < best.distance || (dist == best.distance && best.index >= 0 && e.index < best.index))
            best = {e.index, dist};
    };
    if (nx_ == 0) {
        for (const Entry& e : entries_) consider(e);  // in list order: strictly nearer wins
        return best;
    }
    const int cx = std::clamp(static_cast<int>(std::floor((from.x - minX_) / cell_)), 0, nx_ - 1);
    const int cz = std::clamp(static_cast<int>(std::floor((from.z - minZ_) / cell_)), 0, nz_ - 1);
    const int rings = std::max(nx_, nz_);
    for (int k = 0; k <= rings; ++k) {
        // Every target k cells away or more is at least (k - 1) cells' widths off; a margin
        // keeps rounding from cutting off an equal one.
        if (k > 0 && static_cast<float>(k - 1) * cell_ > best.distance * 1.0001f + 0.01f) break;
        const int z0 = std::max(0, cz - k), z1 = std::min(nz_ - 1, cz + k);
        const int x0 = std::max(0, cx - k), x1 = std::min(nx_ - 1, cx + k);
        for (int z = z0; z <= z1; ++z) {
            auto visit = [&](int x) {
                const size_t c = static_cast<size_t>(z * nx_ + x);
                for (uint32_t i = cells_[c]; i < cells_[c + 1]; ++i) consider(entries_[i]);
            };
            if (z == cz - k || z == cz + k) {
                for (int x = x0; x <= x1; ++x) visit(x);
            } else {
                if (cx - k >= 0) visit(cx - k);
                if (cx + k < nx_) visit(cx + k);
            }
        }
    }
    return best;
}

}  // namespace rescate
