#include "platform/core/Jobs.h"

#include <memory>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace rescate {

namespace {
int g_threads = 0;  // 0: not set yet, every core
std::unique_ptr<tbb::global_control> g_limit;

int Cores() { return std::max(1, tbb::this_task_arena::max_concurrency()); }
}  // namespace

void Jobs::SetThreads(int n) {
    const int cores = Cores();
    const int want = n <= 0 ? cores : std::min(n, cores);
    g_limit.reset();
    g_limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                    static_cast<size_t>(want));
    g_threads = want;
}

int Jobs::threads() { return g_threads > 0 ? g_threads : Cores(); }

int Jobs::workerSlots() { return Cores() + 1; }

int Jobs::WorkerIndex() {
    const int i = tbb::this_task_arena::current_thread_index();
    return i >= 0 && i < workerSlots() ? i : 0;
}

void Jobs::RunFor(int count, int grain, RangeFn fn, void* ctx) {
    // Counted before the first job starts and after the last one ends (parallel_for waits).
    inFlight_.fetch_add(1, std::memory_order_seq_cst);
    struct Done {
        ~Done() { inFlight_.fetch_sub(1, std::memory_order_seq_cst); }
    } done;
    tbb::parallel_for(tbb::blocked_range<int>(0, count, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int>& r) { fn(ctx, r.begin(), r.end()); });
}

}  // namespace rescate
