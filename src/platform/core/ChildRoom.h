#pragma once
// Where transforms keep their lists of children. The fight parents decals, bullet holes and
// blood to walls and bodies by the hundred; the lists they grow into, and give back when they
// shrink again, come from blocks kept by size, so a list growing in play takes a block another
// one gave back, or one made ready with the level, instead of asking the heap.
#include <cstddef>
#include <new>

namespace rescate {

class ChildRoom {
public:
    // Room for `count` pointers: a block of the next power of two up.
    static void* Take(size_t count);
    static void Give(void* block, size_t count);
    // Blocks kept ready for `clones` pooled instances that may each be parented in play: at most
    // clones / n lists can have n of them at once, and a list holds at least half its room.
    static void MakeReady(size_t clones);
    // Makes again the blocks kept ready that lists have taken since.
    static void Refill();
};

template <class T>
struct ChildAllocator {
    using value_type = T;
    ChildAllocator() = default;
    template <class U>
    ChildAllocator(const ChildAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(ChildRoom::Take(n * sizeof(T) / sizeof(void*))); }
    void deallocate(T* p, size_t n) { ChildRoom::Give(p, n * sizeof(T) / sizeof(void*)); }
    template <class U>
    bool operator==(const ChildAllocator<U>&) const { return true; }
};

}  // namespace rescate
