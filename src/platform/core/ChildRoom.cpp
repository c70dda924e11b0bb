#include "platform/core/ChildRoom.h"

#include <algorithm>
#include <bit>
#include <mutex>

namespace rescate {
namespace {
// Sizes 1, 2, 4 ... 1024 pointers are kept; bigger lists are rare and go to the heap as usual.
constexpr int kClasses = 11;

struct FreeBlock {
    FreeBlock* next;
};

struct Store {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    size_t kept[kClasses] = {};
    size_t want[kClasses] = {};  // kept ready at least
};

Store& TheStore() {
    static Store* s = new Store;  // never freed: transforms of static worlds give back at exit
    return *s;
}

int ClassOf(size_t count) { return std::bit_width(count > 1 ? count - 1 : 0); }
}  // namespace

void* ChildRoom::Take(size_t count) {
    const int c = ClassOf(count);
    if (c >= kClasses) return ::operator new(count * sizeof(void*));
    Store& s = TheStore();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (FreeBlock* b = s.free[c]) {
            s.free[c] = b->next;
            --s.kept[c];
            return b;
        }
    }
    return ::operator new(sizeof(void*) << c);
}

void ChildRoom::Give(void* block, size_t count) {
    if (!block) return;
    const int c = ClassOf(count);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    Store& s = TheStore();
    std::lock_guard<std::mutex> g(s.lock);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s.free[c];
    s.free[c] = b;
    ++s.kept[c];
}

void ChildRoom::MakeReady(size_t clones) {
    Store& s = TheStore();
    {
        std::lock_guard<std::mutex> g(s.lock);
        for (int c = 0; c < kClasses; ++c) {
            const size_t size = size_t(1) << c;
            // A list keeps a room only while more than half full, and one grown in play holds a
            // clone: small rooms may each be wanted by every clone, big ones only by few lists.
            const size_t want = clones == 0 ? 0 : (size <= 16 ? clones : 2 * clones / size) + 2;
            s.want[c] = std::max(s.want[c], want);
        }
    }
    Refill();
}

void ChildRoom::Refill() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> g(s.lock);
    for (int c = 0; c < kClasses; ++c)
        while (s.kept[c] < s.want[c]) {
            auto* b = static_cast<FreeBlock*>(::operator new(sizeof(void*) << c));
            b->next = s.free[c];
            s.free[c] = b;
            ++s.kept[c];
        }
}

}  // namespace rescate
