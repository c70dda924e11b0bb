/*
 * Replaces the global operator new and delete with malloc-based versions that can count
 * allocations. Every form of new goes through Allocate, which bumps a shared counter while a flag
 * is up. The throwing forms reach it by way of AllocateOrThrow, which turns a null result into
 * std::bad_alloc, while the nothrow forms hand the null back. A test starts the count, runs the
 * code it measures, then takes the total from the stop call.
 */
#include "support/CountingNew.h"

// Each replacement pairs malloc with free, which GCC's mismatch check cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic because operator new can run on any thread. Both are constant-initialised, so allocations
// made by other files' static constructors already find them valid.
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gAllocations{0};

void* Allocate(std::size_t n, std::size_t align) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which AllocateOrThrow would mistake for running out of memory.
    if (n == 0) n = 1;
    // The unaligned forms pass 0 and so land here. A larger alignment, such as 64, needs
    // posix_memalign, whose memory is also released with free.
    if (align <= alignof(std::max_align_t)) return std::malloc(n);
    void* p = nullptr;
    return posix_memalign(&p, align, n) == 0 ? p : nullptr;
}

void* AllocateOrThrow(std::size_t n, std::size_t align) {
    if (void* p = Allocate(n, align)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace rescate::test {
void StartCountingAllocations() {
    // Cleared before the flag goes up, so the reset can't wipe an allocation already counted on
    // another thread.
    gAllocations = 0;
    gCounting = true;
}
int64_t StopCountingAllocations() {
    gCounting = false;
    return gAllocations.load();
}
}  // namespace rescate::test

void* operator new(std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
