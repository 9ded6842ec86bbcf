/*
 * Checks platform::GetTickCount, a 32-bit millisecond count that wraps. It runs first on the real
 * clock and then on a source that the test sets and steps by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/TickCount.h"

namespace {

class TickCountTest : public ::testing::Test {
protected:
    // Also runs after a failed test, so a replaced source can't outlive the local variable it
    // refers to.
    void TearDown() override { platform::ResetTickSourceForTest(); }
};

TEST_F(TickCountTest, FollowsTheMonotonicClock) {
    std::uint32_t first = platform::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // lets time pass; nothing to wait for
    std::uint32_t second = platform::GetTickCount();
    // Unsigned subtraction gives the right span even when the count wraps between the two reads.
    std::uint32_t elapsed = second - first;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(TickCountTest, SeamReplacesAndResetRestoresTheClock) {
    std::uint32_t fake = 0xFFFFFFF0u;
    platform::SetTickSourceForTest([&fake] { return fake; });
    EXPECT_EQ(platform::GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10.
    fake += 0x20;  // wraps like the original count
    EXPECT_EQ(platform::GetTickCount(), 0x10u);
    EXPECT_EQ(platform::GetTickCount() - 0xFFFFFFF0u, 0x20u);

    platform::ResetTickSourceForTest();
    std::uint32_t a = platform::GetTickCount();
    std::uint32_t b = platform::GetTickCount();
    EXPECT_LT(b - a, 1000u);
    EXPECT_NE(a, 0x10u);
}

}  // namespace
