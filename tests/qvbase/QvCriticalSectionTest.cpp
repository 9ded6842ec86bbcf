#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qvbase/QvCriticalSection.h"

namespace {

// A plain counter raised by many threads. Without the lock, whether two increments overlap is up to the
// schedule, so outside ThreadSanitizer a lucky run keeps every increment and passes; no test of the lock's
// public calls can force the overlap, since a thread blocked in EnterCriticalSection cannot be told from one
// that has not reached it yet. ThreadSanitizer reports the unordered accesses on every schedule, so the
// verdict belongs to the suite's run under it (labelled concurrency); the count is what a plain build adds.
TEST(QvCriticalSectionTest, EnterAndLeaveExcludeEachOtherUnderThreadSanitizer) {
    constexpr int kThreads = 8;
    constexpr int kIncrements = 20000;
    QvCriticalSection lock;
    long counter = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                lock.EnterCriticalSection(false);
                counter = counter + 1;
                lock.LeaveCriticalSection(false);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
}

}  // namespace
