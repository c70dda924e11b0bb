#pragma once
// Time spent inside the libraries we stand on (Bullet, Detour), summed over every thread, so a
// benchmark can put our own code's share of a frame beside theirs. Off unless a benchmark turns
// it on: then each timed call costs two reads of the processor's cycle counter. Each thread adds
// to a tally of its own, on a cache line of its own: crowd jobs time Detour thousands of times a
// frame, and one shared counter had every core fighting over it.
#include <atomic>
#include <cstdint>
#include <x86intrin.h>

namespace rescate {

class LibraryClock {
public:
    // BulletSerial is a part of Bullet's time: its step and the re-filing of moved objects in its
    // tree, which Debian's Bullet (built without its task scheduler) runs on one thread only.
    enum Library { Bullet = 0, Detour = 1, BulletSerial = 2, kLibraries = 3 };

    static void Enable(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    static bool enabled() { return enabled_.load(std::memory_order_relaxed); }
    static void Reset();
    // Nanoseconds counted for the library since the last Reset.
    static double Nanos(Library lib);

    class Scope {
    public:
        explicit Scope(Library lib) : lib_(lib), start_(enabled() ? __rdtsc() : 0) {}
        ~Scope() {
            if (!start_) return;
            const uint64_t ticks = __rdtsc() - start_;
            Add(lib_, ticks);
            if (lib_ == BulletSerial) Add(Bullet, ticks);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Library lib_;
        uint64_t start_;
    };

private:
    static constexpr int kTallies = 64;  // threads beyond this share tallies, still atomically
    struct alignas(64) Tally {
        std::atomic<uint64_t> ticks[kLibraries]{};
    };
    static void Add(Library lib, uint64_t ticks);
    static inline std::atomic<bool> enabled_{false};
    static Tally tallies_[kTallies];
};

}  // namespace rescate
