#pragma once
// Time spent inside the libraries we stand on (Bullet, Detour), summed over every thread, so a
// benchmark can put our own code's share of a frame beside theirs. Off unless a benchmark turns
// it on: then each timed call costs two reads of the processor's cycle counter.
#include <atomic>
#include <cstdint>
#include <x86intrin.h>

namespace rescate {

class LibraryClock {
public:
    enum Library { Bullet = 0, Detour = 1, kLibraries = 2 };

    static void Enable(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    static bool enabled() { return enabled_.load(std::memory_order_relaxed); }
    static void Reset();
    // Nanoseconds counted for the library since the last Reset.
    static double Nanos(Library lib);

    class Scope {
    public:
        explicit Scope(Library lib) : lib_(lib), start_(enabled() ? __rdtsc() : 0) {}
        ~Scope() {
            if (start_) ticks_[lib_].fetch_add(__rdtsc() - start_, std::memory_order_relaxed);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Library lib_;
        uint64_t start_;
    };

private:
    static inline std::atomic<bool> enabled_{false};
    static inline std::atomic<uint64_t> ticks_[kLibraries]{};
};

}  // namespace rescate
