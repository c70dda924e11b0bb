#include "platform/core/Jobs.h"

#include <memory>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

// oneTBB from Debian is not built for ThreadSanitizer, which then cannot see that a pass's jobs
// start after what the main thread wrote and end before it reads on: said here, so a
// sanitizer run reports only races between jobs.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define RESCATE_HAPPENS(op, addr) op(addr)
#else
#define RESCATE_HAPPENS(op, addr) (void)(addr)
#endif

namespace rescate {

namespace {
char g_passStart, g_passEnd;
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

int Jobs::cores() { return Cores(); }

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
    RESCATE_HAPPENS(__tsan_release, &g_passStart);
    tbb::parallel_for(tbb::blocked_range<int>(0, count, static_cast<size_t>(grain)), [&](const tbb::blocked_range<int>& r) {
        RESCATE_HAPPENS(__tsan_acquire, &g_passStart);
        fn(ctx, r.begin(), r.end());
        RESCATE_HAPPENS(__tsan_release, &g_passEnd);
    });
    RESCATE_HAPPENS(__tsan_acquire, &g_passEnd);
}

}  // namespace rescate
