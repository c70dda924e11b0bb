#pragma once
// A target list shared by every enemy of a side that counted the same targets: the copies would be
// equal, and the closest-target search of each enemy walks a grid of it instead of all of it.
// The grid holds the eye points as the frame found them, so it answers only while nothing moves
// (the senses taken ahead, all enemies at once); the same pick, ties to the earlier target.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace rescate {

class TargetList {
public:
    TargetList(const std::vector<Ref<GameObject>>& refs, float eyeHeight) : refs_(refs), eyeHeight_(eyeHeight) {}

    bool Holds(const std::vector<Ref<GameObject>>& refs) const;
    // Takes other targets, keeping its room; not indexed until the next Index.
    void Reset(const std::vector<Ref<GameObject>>& refs) {
        refs_.assign(refs.begin(), refs.end());
        frame_ = -1;
    }
    // Room for any `targets` targets, wherever they stand: taking and indexing them later grows
    // nothing.
    void Reserve(size_t targets);
    size_t size() const { return refs_.size(); }
    // Targets it can take without growing.
    size_t room() const { return refs_.capacity(); }

    // Reads the eye points of the living targets; valid for this frame until something moves.
    void Index(int frame);
    bool IndexedFor(int frame) const { return frame_ == frame; }

    struct Pick {
        int index = -1;  // into the list; -1 when none is strictly nearer than the bound
        float distance = 0;
    };
    // The first of the nearest targets strictly nearer than `bound`.
    Pick Closest(const Vec3& from, float bound) const;

private:
    struct Entry {
        Vec3 eye;
        int index;
    };
    std::vector<Ref<GameObject>> refs_;
    float eyeHeight_;
    int frame_ = -1;
    std::vector<Entry> entries_;   // by cell
    std::vector<uint32_t> cells_;  // start of each cell in entries_, one more at the end
    std::vector<Entry> sorted_;    // kept so a steady frame allocates nothing
    std::vector<uint32_t> next_;
    float minX_ = 0, minZ_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace rescate
