/*
 * Calls the static IData_Browser functions from several threads at once and checks two promises:
 * simultaneous first calls create one store and lose no write, and readers see whole values while
 * writers replace them. Both checks start their threads through RunTogether. The first counts
 * allocations through StoreAllocation; the second gives CountTornReads a write and a check of one
 * read, and expects no torn result. The store is shared by the whole process, so the fixture drops
 * it before and after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "dravel/DataBrowserTestSupport.h"
#include "dravel/IData_Browser.h"
#include "dravel/StoreAllocation.h"

namespace {

class DataBrowserConcurrencyTest : public testing::Test {
protected:
    void SetUp() override { IData_Browser::UnInit(); }
    void TearDown() override { IData_Browser::UnInit(); }
};

// Runs every action on a thread of its own, all released at the same moment.
void RunTogether(const std::vector<std::function<void()>>& actions) {
    // The latch opens when as many threads have arrived as there are actions, so the count must
    // match the threads started below; with a larger one they would wait forever.
    std::latch start(static_cast<std::ptrdiff_t>(actions.size()));
    std::vector<std::thread> threads;
    for (const auto& action : actions) {
        // Both captures are references. They stay valid because the threads are joined before this
        // function returns, while the caller still holds actions.
        threads.emplace_back([&start, &action] {
            start.arrive_and_wait();
            action();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

StoreProxyInfo ProxyWithPort(std::int32_t port) {
    StoreProxyInfo info{};
    info.nProxyPort = port;
    return info;
}

// Half of the first calls write a field each: had a second store been made, some of these writes would be
// lost with it.
const std::vector<std::function<void()>> kFirstCalls = {
    [] { IData_Browser::SetUserID(11); },
    [] { IData_Browser::SetServerTime(22); },
    [] { IData_Browser::SetAppZoomX(3.5); },
    [] { IData_Browser::SetLoginSucceed(true); },
    [] { IData_Browser::SetAppVersion(4, 5, 6); },
    [] { IData_Browser::SetWebSigBase64("c2ln"); },
    [] { IData_Browser::SetAppCommFolder(L"/data/common"); },
    [] { IData_Browser::SetGlobalProxyInfo(ProxyWithPort(8080)); },
    [] { IData_Browser::Init(); },
    [] { IData_Browser::Clear(); },
    [] { IData_Browser::IsLoginSucceed(); },
    [] { IData_Browser::GetAppZoomX(); },
    [] { IData_Browser::GetUserID(); },
    [] { IData_Browser::GetServerTime(); },
    [] { ReadCommFolder(); },
    [] {
        StoreProxyInfo info;
        IData_Browser::GetGlobalProxyInfo(&info);
    },
};

// The expected values are the ones the setters in kFirstCalls write. Init and Clear run among
// those setters, so this also requires that neither wipes a value written beside it.
void ExpectEveryFirstWriteKept() {
    EXPECT_EQ(IData_Browser::GetUserID(), 11u);
    EXPECT_EQ(IData_Browser::GetServerTime(), 22u);
    EXPECT_EQ(IData_Browser::GetAppZoomX(), 3.5);
    EXPECT_TRUE(IData_Browser::IsLoginSucceed());
    int major = 0, minor = 0, build = 0;
    IData_Browser::GetAppVersion(major, minor, build);
    // One comparison covers the three parts: 4 * 100 + 5 * 10 + 6 = 456.
    EXPECT_EQ(major * 100 + minor * 10 + build, 456);
    EXPECT_EQ(ReadWebSig(), "c2ln");
    EXPECT_EQ(ReadCommFolder(), L"/data/common");
    StoreProxyInfo info{};
    EXPECT_TRUE(IData_Browser::GetGlobalProxyInfo(&info));
    EXPECT_EQ(info.nProxyPort, 8080);
}

TEST_F(DataBrowserConcurrencyTest, SimultaneousFirstCallsCreateOneStore) {
    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Without a store-free start no call of the round would be a first call. The count is
        // zeroed after this, so the 1 expected below belongs to this round alone.
        IData_Browser::UnInit();
        StoreAllocation::ResetCount();
        RunTogether(kFirstCalls);
        EXPECT_EQ(StoreAllocation::Count(), 1);
        ExpectEveryFirstWriteKept();
    }
}

// Two values that differ in both 32-bit halves, so that any mix of halves is neither of them.
constexpr std::uint64_t kPatternA = 0x0123456789ABCDEFull;
// This is 0xFEDCBA9876543210. The high half of A with the low half of B gives 0x0123456776543210,
// which matches neither pattern.
constexpr std::uint64_t kPatternB = ~kPatternA;

// set and get trade raw bits, so one test body serves the integers and the double alike.
struct WideValue {
    const char* name;
    void (*set)(std::uint64_t bits);
    std::uint64_t (*get)();
};

// As doubles the patterns have the exponent bits 0x012 and 0x7ED. Neither is a NaN (0x7FF), so
// comparing the bits after the round trip is meaningful.
const WideValue kWideValues[] = {
    {"server time", [](std::uint64_t bits) { IData_Browser::SetServerTime(bits); },
     [] { return IData_Browser::GetServerTime(); }},
    {"user id", [](std::uint64_t bits) { IData_Browser::SetUserID(bits); },
     [] { return IData_Browser::GetUserID(); }},
    {"zoom factor", [](std::uint64_t bits) { IData_Browser::SetAppZoomX(std::bit_cast<double>(bits)); },
     [] { return std::bit_cast<std::uint64_t>(IData_Browser::GetAppZoomX()); }},
};

constexpr int kWriters = 2;
constexpr int kReaders = 2;
constexpr int kWritesPerWriter = 20000;
constexpr int kMinReads = 2000;

struct ReadCounts {
    int reads = 0;
    int torn = 0;
};

// Writers alternate between two patterns while readers read until the writers are done; a torn read is one
// that is neither pattern.
ReadCounts CountTornReads(const std::function<void(bool)>& write, const std::function<bool()>& readIsWhole) {
    // Readers stop when this reaches zero, and each writer lowers it once on leaving its loop.
    // Writers in turn wait for enough reads, which cannot deadlock: readers keep counting as long
    // as a writer is left.
    std::atomic<int> writersLeft{kWriters};
    std::atomic<int> reads{0};
    std::atomic<int> tornReads{0};
    std::vector<std::function<void()>> actions;
    for (int w = 0; w < kWriters; ++w) {
        actions.push_back([&] {
            // Writing goes on until the readers have read often enough, however the threads are scheduled.
            for (int i = 0; i < kWritesPerWriter || reads.load() < kMinReads; ++i) {
                // Even passes write the first value and odd ones the second, so the stored value
                // keeps changing under the readers.
                write(i % 2 == 0);
            }
            writersLeft.fetch_sub(1);
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        actions.push_back([&] {
            while (writersLeft.load() > 0) {
                // Counted before the read itself, so with two readers up to two of the counted
                // reads may still be running when the writers see their minimum reached.
                reads.fetch_add(1);
                if (!readIsWhole()) {
                    tornReads.fetch_add(1);
                }
            }
        });
    }
    RunTogether(actions);
    return {reads.load(), tornReads.load()};
}

TEST_F(DataBrowserConcurrencyTest, ReadersNeverSeeATornSixtyFourBitValue) {
    for (const WideValue& value : kWideValues) {
        SCOPED_TRACE(value.name);
        // Must come before the threads start: a reader ahead of the first write would otherwise
        // find an older value and count it as torn.
        value.set(kPatternA);
        const ReadCounts counts =
            CountTornReads([&](bool first) { value.set(first ? kPatternA : kPatternB); },
                           [&] {
                               const std::uint64_t read = value.get();
                               return read == kPatternA || read == kPatternB;
                           });
        EXPECT_GE(counts.reads, kMinReads);
        EXPECT_EQ(counts.torn, 0);
    }
}

TEST_F(DataBrowserConcurrencyTest, ReadersNeverSeeAHalfCopiedProxyRecord) {
    // Byte i is i * 31 + seed, so the two records differ at every offset: 1 against 2 at offset 0,
    // 32 against 33 at offset 1. A copy with bytes from both therefore equals neither.
    const StoreProxyInfo first = PatternedProxyInfo(1);
    const StoreProxyInfo second = PatternedProxyInfo(2);
    IData_Browser::SetGlobalProxyInfo(first);
    const ReadCounts counts =
        CountTornReads([&](bool useFirst) { IData_Browser::SetGlobalProxyInfo(useFirst ? first : second); },
                       [&] {
                           StoreProxyInfo read;
                           IData_Browser::GetGlobalProxyInfo(&read);
                           return SameBytes(read, first) || SameBytes(read, second);
                       });
    EXPECT_GT(counts.reads, 0);
    EXPECT_EQ(counts.torn, 0);
}

}  // namespace
