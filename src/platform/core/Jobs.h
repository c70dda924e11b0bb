#pragma once
// The frame's independent work spread over the cores (oneTBB underneath). A job body gets a
// range of indices and writes only what belongs to those indices, so the outcome is the same
// whatever the thread count; whatever must happen in order is merged afterwards by the caller.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

namespace rescate {

class Jobs {
public:
    // How many threads the frame may use; 0 or less: every core. Process-wide.
    static void SetThreads(int n);
    static int threads();
    // The machine's cores: what "every core" means.
    static int cores();
    // Upper bound (exclusive) of WorkerIndex(): size per-worker scratch by this.
    static int workerSlots();
    // The index of the thread running the current job, 0 on the main thread.
    static int WorkerIndex();
    // Whether a For is spreading work over several threads right now: shared lists that jobs
    // may reach (the physics watch on moved transforms) are then taken in turns.
    static bool parallel() { return inFlight_.load(std::memory_order_relaxed) > 0; }

    // Runs body(begin, end) over [0, count) in chunks of at least `grain` indices, on one thread
    // when there is one or the work is small.
    template <class F>
    static void For(int count, int grain, F&& body) {
        if (count <= 0) return;
        grain = std::max(grain, 1);
        if (threads() <= 1 || count <= grain) {
            body(0, count);
            return;
        }
        RunFor(count, grain, [](void* ctx, int b, int e) { (*static_cast<F*>(ctx))(b, e); }, &body);
    }

private:
    using RangeFn = void (*)(void*, int, int);
    static void RunFor(int count, int grain, RangeFn fn, void* ctx);
    static inline std::atomic<int> inFlight_{0};
};

}  // namespace rescate
