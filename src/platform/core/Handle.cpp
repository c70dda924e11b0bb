/*
 * Hands out table slots to objects and recycles them through a free list threaded through
 * nextFree, where 0 ends the list.
 */
#include "platform/core/Handle.h"

namespace rescate {
namespace {
uint32_t g_freeHead = 0;
size_t g_live = 0;
}  // namespace

constinit std::vector<Slots::Slot> Slots::table_;

void Slots::Acquire(Object* o, uint32_t& index, uint32_t& gen) {
    auto& t = table();
    if (t.empty()) t.push_back({});  // index 0 is no object
    if (g_freeHead != 0) {
        index = g_freeHead;
        g_freeHead = t[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.size());
        t.push_back({});
    }
    t[index].ptr = o;
    t[index].nextFree = 0;
    gen = t[index].gen;
    ++g_live;
}

// The freed slot becomes the head of the list: after releasing 5 and then 7, Acquire gives 7
// first.
void Slots::Release(uint32_t index) {
    auto& t = table();
    if (index == 0 || index >= t.size()) return;
    Slot& s = t[index];
    s.ptr = nullptr;
    // On overflow the generation goes to 1, skipping the 0 that an unset handle carries.
    if (++s.gen == 0) s.gen = 1;
    s.nextFree = g_freeHead;
    g_freeHead = index;
    --g_live;
}

void Slots::Renew(uint32_t index, uint32_t& gen) {
    auto& t = table();
    if (index == 0 || index >= t.size()) return;
    Slot& s = t[index];
    if (++s.gen == 0) s.gen = 1;
    gen = s.gen;
}

size_t Slots::LiveCount() { return g_live; }

}  // namespace rescate
