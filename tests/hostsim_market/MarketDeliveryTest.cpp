// How the market hands a tick's callbacks to its clock: a bounded number per task, the rest in tasks of
// their own in the same order, and no tick before the callbacks of the one before are all made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MarketFixture.h"
#include "hostsim/clock/TaskQueue.h"

namespace {

using hostsim::SimMarket;
using markettest::HeardList;
using markettest::MarketOnManualClock;
using markettest::QuietOptions;

constexpr SOCKET kSocket = 7;
constexpr int kFirstKLinePush = 6;
constexpr int kLastKLinePush = 13;
constexpr std::int64_t kTickMs = 20;

// A clock that runs one task at a time when told and whose time a task may move on, as a callback that
// takes that long would.
class StepClock : public hostsim::SimClock {
public:
    std::int64_t NowMs() const override { return m_now; }
    TaskId After(std::int64_t delayMs, Task task) override {
        return m_tasks.Add(m_now + std::max<std::int64_t>(delayMs, 0), std::move(task)).id;
    }
    bool Cancel(TaskId id) override { return m_tasks.Cancel(id); }

    void Spend(std::int64_t ms) { m_now += ms; }
    // Runs the first task due, moving time on to it; false when none is due by until.
    bool RunNext(std::int64_t until) {
        auto due = m_tasks.TakeDue(until);
        if (!due) return false;
        m_now = std::max(m_now, due->first);
        due->second();
        return true;
    }

private:
    std::int64_t m_now = 0;
    hostsim::TaskQueue m_tasks;
};

// Every K-line push of every stock for one connection: each tick makes several turns of callbacks.
void RegisterEveryKLinePush(SimMarket& market, const hostsim::StockUniverse& universe) {
    for (const hostsim::SimStock& stock : universe.Stocks()) {
        for (int type = kFirstKLinePush; type <= kLastKLinePush; ++type)
            market.SetPush(kSocket, stock.id, type, false);
    }
}

hostsim::MarketOptions Ticking() {
    hostsim::MarketOptions options = QuietOptions();
    options.tickMs = kTickMs;
    return options;
}

// A listener that notes what it heard together with a marker task's run.
class MarkedList : public HeardList {
public:
    void Mark() { heard.push_back({"marker"}); }
};

TEST(HostSimMarketDelivery, ATicksCallbacksBeyondOneTurnFollowInLaterTasksInTheSameOrder) {
    // The same market with every callback made within one step of its clock: the order to keep.
    MarketOnManualClock reference(Ticking());
    RegisterEveryKLinePush(*reference.market, reference.universe);
    reference.Ticks(1);
    const std::vector<markettest::Heard> expected = reference.listener.heard;
    ASSERT_GT(expected.size(), 3 * SimMarket::kCallbacksPerTurn) << "too few callbacks to need turns";

    StepClock clock;
    hostsim::StockUniverse universe(1);
    SimMarket market(universe, Ticking(), clock);
    MarkedList listener;
    market.SetListener(&listener);
    RegisterEveryKLinePush(market, universe);
    clock.After(kTickMs, [&] { listener.Mark(); });  // due with the tick, queued after it
    std::size_t tasks = 0;
    while (clock.RunNext(kTickMs)) ++tasks;
    market.SetListener(nullptr);

    std::vector<markettest::Heard> heard = listener.heard;
    const auto marker = std::find_if(heard.begin(), heard.end(),
                                     [](const markettest::Heard& h) { return h.what == "marker"; });
    ASSERT_NE(marker, heard.end());
    EXPECT_EQ(static_cast<std::size_t>(marker - heard.begin()), SimMarket::kCallbacksPerTurn)
        << "the task due with the tick runs after its first turn of callbacks";
    heard.erase(marker);
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].what, expected[i].what) << i;
        EXPECT_EQ(heard[i].a, expected[i].a) << i;
        EXPECT_EQ(heard[i].b, expected[i].b) << i;
        EXPECT_EQ(heard[i].c, expected[i].c) << i;
    }
    const std::size_t turns =
        (expected.size() + SimMarket::kCallbacksPerTurn - 1) / SimMarket::kCallbacksPerTurn;
    EXPECT_EQ(tasks, turns + 1) << "one task per turn of callbacks, and the marker";
}

// Each callback takes longer than a tick here, so the next tick falls due while the callbacks of the one
// before are still being made.
class SlowListener : public HeardList {
public:
    SlowListener(StepClock& clock, const SimMarket& market) : m_clock(clock), m_market(market) {}
    void OnPushDue(SOCKET socket, INT64 stockId, int pushType) override {
        ticksSeen.push_back(static_cast<long long>(m_market.TicksRun()));
        HeardList::OnPushDue(socket, stockId, pushType);
        m_clock.Spend(1);
    }
    std::vector<long long> ticksSeen;  // TicksRun at each push; -n: the tick listener heard tick n

private:
    StepClock& m_clock;
    const SimMarket& m_market;
};

TEST(HostSimMarketDelivery, ATickDueBeforeTheCallbacksOfTheOneBeforeAreMadeWaitsForThem) {
    constexpr std::uint64_t kTicks = 4;
    StepClock clock;
    hostsim::StockUniverse universe(1);
    SimMarket market(universe, Ticking(), clock);
    SlowListener listener(clock, market);
    market.SetListener(&listener);
    market.SetTickListener([&] { listener.ticksSeen.push_back(-static_cast<long long>(market.TicksRun())); });
    RegisterEveryKLinePush(market, universe);
    while (market.TicksRun() <= kTicks && clock.RunNext(clock.NowMs() + kTickMs)) {
    }
    market.SetListener(nullptr);
    ASSERT_GT(market.TicksRun(), kTicks);

    // Tick n's pushes, then its tick listener, then tick n + 1's pushes.
    long long tick = 1;
    std::size_t pushesOfTick = 0;
    for (long long seen : listener.ticksSeen) {
        if (seen < 0) {
            EXPECT_EQ(-seen, tick) << "the tick listener heard another tick";
            EXPECT_GT(pushesOfTick, SimMarket::kCallbacksPerTurn) << "tick " << tick;
            ++tick;
            pushesOfTick = 0;
        } else {
            ASSERT_EQ(seen, tick) << "a push of tick " << seen << " while tick " << tick << " was being told";
            ++pushesOfTick;
        }
    }
    EXPECT_GE(tick, static_cast<long long>(kTicks));
}

}  // namespace
