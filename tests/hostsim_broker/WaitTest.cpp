/*
 * Checks that WaitUntil returns true once another thread has brought the broker to the awaited
 * state, and false when the deadline passes first.
 */
#include <gtest/gtest.h>

#include <thread>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

TEST(BrokerWait, AReaderOnAnotherThreadSeesTheOrderOnceTheClockHasMovedIt) {
    BrokerFixture f;
    std::thread driver([&] {
        f.Buy(kAsk, 2500);
        for (int i = 0; i < 5; ++i) {
            f.clock.Advance(200);
            f.broker->OnMarketMoved();
        }
    });
    bool filled = f.broker->WaitUntil(std::chrono::seconds(10), [&] {
        std::vector<BrokerOrder> orders = f.broker->Orders(kHKRealAccount);
        return !orders.empty() && orders[0].status == BROKER_STATUS_FILLED;
    });
    // The condition may hold while the driver still has steps to make, so it is joined before the
    // final state is read.
    driver.join();
    EXPECT_TRUE(filled);
    EXPECT_EQ(f.broker->Deals(kHKRealAccount).size(), 3u);
}

TEST(BrokerWait, WaitingForWhatNeverHappensEndsAtTheDeadline) {
    BrokerFixture f;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.broker->WaitUntil(std::chrono::milliseconds(50), [] { return false; }));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    // The upper bound is wide to allow for a busy machine.
    EXPECT_LT(waited, std::chrono::seconds(5));
}

}  // namespace
}  // namespace brokertest
