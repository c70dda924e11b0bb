#include "platform/core/LibraryClock.h"

#include <chrono>

namespace rescate {

namespace {
// Cycle-counter ticks per nanosecond, measured once against the steady clock.
double TicksPerNano() {
    static const double rate = [] {
        using C = std::chrono::steady_clock;
        const auto t0 = C::now();
        const uint64_t c0 = __rdtsc();
        while (C::now() - t0 < std::chrono::milliseconds(20)) {
        }
        const uint64_t c1 = __rdtsc();
        const double ns = std::chrono::duration<double, std::nano>(C::now() - t0).count();
        return static_cast<double>(c1 - c0) / ns;
    }();
    return rate;
}
}  // namespace

void LibraryClock::Reset() {
    for (auto& t : ticks_) t.store(0, std::memory_order_relaxed);
    (void)TicksPerNano();
}

double LibraryClock::Nanos(Library lib) {
    return static_cast<double>(ticks_[lib].load(std::memory_order_relaxed)) / TicksPerNano();
}

}  // namespace rescate
