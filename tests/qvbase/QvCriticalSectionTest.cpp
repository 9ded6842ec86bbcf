#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qvbase/QvCriticalSection.h"

namespace {

// A plain counter raised by many threads: only mutual exclusion keeps every increment (ThreadSanitizer also
// reports the race if it is missing).
TEST(QvCriticalSectionTest, EnterAndLeaveExcludeEachOther) {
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
