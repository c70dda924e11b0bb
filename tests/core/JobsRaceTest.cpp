// Planted for the ThreadSanitizer run (tools/tsan): two jobs of one pass write one counter with
// no lock. That run expects a report here, which shows its suppressions of oneTBB's own
// bookkeeping still let a race between our jobs through. Disabled in the ordinary suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/Jobs.h"

namespace rescate::test {
namespace {

TEST(JobsRace, DISABLED_TwoJobsWritingOneCounter) {
    Jobs::SetThreads(0);
    ASSERT_GT(Jobs::threads(), 1) << "a race needs two threads";
    int counter = 0;  // shared on purpose
    std::atomic<int> started{0};
    Jobs::For(2, 1, [&](int b, int e) {
        // Both halves wait for each other so they surely run on two threads at once.
        started.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        while (started.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        for (int i = b; i < e; ++i) counter += i + 1;
    });
    EXPECT_GT(counter, 0);
}

}  // namespace
}  // namespace rescate::test
