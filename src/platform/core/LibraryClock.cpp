/*
 * Adds up cycle-counter ticks per library in per-worker tallies and converts the sum to
 * nanoseconds when it is asked for.
 */
#include "platform/core/LibraryClock.h"

#include <chrono>

#include "platform/core/Jobs.h"

namespace rescate {

namespace {
// Cycle-counter ticks per nanosecond, measured once against the steady clock.
double TicksPerNano() {
    // Measured on the first call by spinning for about 20 ms: 60,000,000 ticks over 20,000,000 ns
    // gives 3 ticks per nanosecond.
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

LibraryClock::Tally LibraryClock::tallies_[LibraryClock::kTallies];

void LibraryClock::Add(Library lib, uint64_t ticks) {
    // Worker 70 shares tally 6 with worker 6, which is why the add is atomic.
    const int slot = Jobs::WorkerIndex() % kTallies;
    tallies_[slot].ticks[lib].fetch_add(ticks, std::memory_order_relaxed);
}

void LibraryClock::Reset() {
    // Calling TicksPerNano here gets the 20 ms calibration over before timing starts.
    for (Tally& t : tallies_)
        for (auto& c : t.ticks) c.store(0, std::memory_order_relaxed);
    (void)TicksPerNano();
}

double LibraryClock::Nanos(Library lib) {
    uint64_t sum = 0;
    for (const Tally& t : tallies_) sum += t.ticks[lib].load(std::memory_order_relaxed);
    return static_cast<double>(sum) / TicksPerNano();
}

}  // namespace rescate
