// The K-line arrays the host lends: a kept array follows its series through trades, new bars, new days and
// the end of the window, renewing only what changed; a lent array stays as it was until it is given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QuoteCallbackSpy.h"
#include "hostsim/market/StockSeries.h"
#include "hostsim/market/StockUniverse.h"
#include "hostsim/market/TradingCalendar.h"
#include "hostsim/services/KeptBarArray.h"
#include "hostsim/services/SimHost.h"

namespace {

using hostsim::BarRecord;
using hostsim::KeptBarArray;
using hostsim::StockSeries;
using hostsim::TradingCalendar;

constexpr int kOneMinuteKind = 0;  // kKLineKinds[0]: one-minute bars, the first to fill the window
constexpr int kOneMinuteKLType = 1;
constexpr int kTradesPerMinute = 2;

// The assertions are fatal but end only this function, not its caller, so a loop around it has to
// check for the failure itself. Sizes are compared first to keep records[i] in range. Values are
// compared exactly, with no tolerance.
void ExpectSameBars(const KeptBarArray::Records& records, const std::vector<BarRecord>& bars, int step) {
    ASSERT_EQ(records.size(), bars.size()) << "step " << step;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const HostKLDataRecord& r = records[i];
        const BarRecord& b = bars[i];
        ASSERT_TRUE(r.Status == b.status && r.Time == b.time && r.Open == b.open && r.Close == b.close &&
                    r.High == b.high && r.Low == b.low && r.PERatio == b.peRatio &&
                    r.TurnoverRate == b.turnoverRate && r.Volume == b.volume && r.Turnover == b.turnover)
            << "step " << step << ", bar " << i;
    }
}

// One stock's series moved minute by minute over days, with trades in each minute.
class SeriesRun {
public:
    // Both seeds are fixed, so each run repeats the same trades and a failure at a given step can
    // be reproduced.
    SeriesRun()
        : m_universe(1),
          m_stock(*m_universe.FindByCode(1, L"00700")),
          m_series(m_stock, m_universe.Ladder(), TradingCalendar::kFirstDay, m_universe.Seed()),
          m_random(99) {}

    StockSeries& Series() { return m_series; }
    // The next minute of the session, the next day's first after the last.
    void NextMinute() {
        // With N minutes in a day, the step from N-1 gives N, which is past the last minute, so
        // the run goes to minute 0 of the next trading day. BeginDay takes the place of
        // EnterMinute for that first minute.
        if (++m_minute >= TradingCalendar::MinutesPerDay(m_stock.market)) {
            m_minute = 0;
            m_day = TradingCalendar::NextTradingDay(m_day);
            m_series.BeginDay(m_day);
        } else {
            m_series.EnterMinute(m_minute);
        }
        // Counted on both paths, as a new day opens a bar just as a new minute does.
        ++m_minutesOpened;
    }
    void Trade() { m_series.Trade(m_random, TradingCalendar::MinuteTime(m_stock.market, m_day, m_minute)); }
    // The history, the bar of minute 0 that is there from the start, and one for each NextMinute.
    // This counts bars ever opened, so it grows past kMaxBars while the series itself stays within
    // its window.
    std::size_t BarsOpened() const { return StockSeries::kHistoryBars + 1 + m_minutesOpened; }
    std::int32_t MinuteTime() const { return TradingCalendar::MinuteTime(m_stock.market, m_day, m_minute); }

private:
    // Declared before m_stock and m_series, which are initialised from it; members are initialised
    // in the order of declaration.
    hostsim::StockUniverse m_universe;
    const hostsim::SimStock& m_stock;
    StockSeries m_series;
    hostsim::SeededRandom m_random;
    int m_day = TradingCalendar::kFirstDay;
    int m_minute = 0;
    std::size_t m_minutesOpened = 0;
};

struct RenewCase {
    const char* label;
    int rehabType;
};

class HostSimKeptBarArray : public ::testing::TestWithParam<RenewCase> {};

// One kept array is fed only the changes since its mark, and after every move it is compared with
// a full read of the series. An error in the incremental path therefore shows at the step that
// caused it.
TEST_P(HostSimKeptBarArray, FollowsItsSeriesAcrossTradesNewBarsNewDaysAndTheWindowsEnd) {
    const int rehab = GetParam().rehabType;
    SeriesRun run;
    KeptBarArray kept;
    int step = 0;
    auto renewAndCompare = [&] {
        // The mark tells the series what the array already holds, and Renew brings both array and
        // mark up to date. On the first call nothing is kept yet, so the changes have to amount to
        // the whole series.
        kept.Renew(run.Series().BarsChangedSince(kOneMinuteKind, rehab, kept.Mark()));
        ExpectSameBars(*kept.Share(), run.Series().Bars(kOneMinuteKind, rehab), step++);
    };
    renewAndCompare();
    const std::size_t minutes = StockSeries::kMaxBars + 50;  // the window fills and moves on
    // Without the HasFatalFailure check, one wrong bar would be reported again at each of the
    // steps that follow.
    for (std::size_t m = 0; m < minutes && !testing::Test::HasFatalFailure(); ++m) {
        run.NextMinute();
        renewAndCompare();
        for (int t = 0; t < kTradesPerMinute; ++t) {
            run.Trade();
            renewAndCompare();
        }
        // The shared pointers are compared, not the contents: a renewal without changes has to
        // leave the very same array in place, even while a second holder has a share of it.
        const auto before = kept.Share();
        kept.Renew(run.Series().BarsChangedSince(kOneMinuteKind, rehab, kept.Mark()));
        EXPECT_EQ(kept.Share(), before) << "nothing changed, nothing renewed";
    }
    const KeptBarArray::Records& records = *kept.Share();
    ASSERT_EQ(records.size(), StockSeries::kMaxBars);
    // Shows that the window really moved: history + 1 + kMaxBars + 50 bars were opened, at least
    // 51 more than fit.
    EXPECT_GT(run.BarsOpened(), StockSeries::kMaxBars + 40);
    EXPECT_EQ(records.back().Time, run.MinuteTime());
    // The mark's end is one past the last bar held, so the difference is the number of bars, also
    // after the oldest ones have left the window.
    EXPECT_EQ(kept.Mark().end - kept.Mark().first, StockSeries::kMaxBars);
}

INSTANTIATE_TEST_SUITE_P(HostSim, HostSimKeptBarArray,
                         ::testing::Values(RenewCase{"Unadjusted", hostsim::REHAB_NONE},
                                           RenewCase{"Forward", hostsim::REHAB_FORWARD},
                                           RenewCase{"Backward", hostsim::REHAB_BACKWARD}),
                         [](const auto& info) { return std::string(info.param.label); });

// Shares are handed out without copying, so a renewal that finds its array still held elsewhere
// must carry on in another one.
TEST(HostSimKeptBarArrayShared, AnArrayStillSharedStaysAsItWasWhileTheRenewedOneMovesOn) {
    SeriesRun run;
    KeptBarArray kept;
    kept.Renew(run.Series().BarsChangedSince(kOneMinuteKind, hostsim::REHAB_NONE, kept.Mark()));
    const auto held = kept.Share();
    // A copy by value, since held points at the very records whose change the test is looking for.
    const KeptBarArray::Records copy = *held;
    // The trade touches the newest bar and the new minute adds one behind it, so a single renewal
    // has both kinds of change to take in.
    run.Trade();
    run.NextMinute();
    kept.Renew(run.Series().BarsChangedSince(kOneMinuteKind, hostsim::REHAB_NONE, kept.Mark()));
    EXPECT_NE(kept.Share(), held);
    ASSERT_EQ(held->size(), copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_EQ((*held)[i].Close, copy[i].Close) << i;
        EXPECT_EQ((*held)[i].Volume, copy[i].Volume) << i;
    }
    ExpectSameBars(*kept.Share(), run.Series().Bars(kOneMinuteKind, hostsim::REHAB_NONE), 0);
}

// Through the host's quote data, as the plug-in reads and frees.
class HostSimLentKLines : public ::testing::Test {
protected:
    // With the manual clock, time moves only through Advance, so the market stands still between
    // two reads unless the test itself moves it.
    static hostsim::SimHostOptions Stepped() {
        hostsim::SimHostOptions options;
        options.manualClock = true;
        options.heartbeatMs = 0;
        return options;
    }
    HostSimLentKLines() : m_host(Stepped()) {
        m_host.AttachPlugin(m_spy);
        m_tencent = m_host.QuoteData().GetStockIDByCode(L"00700", 1);
        int cookie = 0;
        m_host.QuoteRequest().RequestKLData(&PLUGIN_GUID_SELVANE, &cookie, L"00700", 1, kOneMinuteKLType);
        // The request is answered only once the clock has moved by answerMs, so this comes before
        // any test reads K-lines.
        m_host.ManualClock()->Advance(m_host.Market().Options().answerMs);
    }
    // m_spy is declared after m_host and so is destroyed before it; detaching here ends the host's
    // use of the spy while both still exist.
    ~HostSimLentKLines() override { m_host.DetachPlugin(); }

    struct Read {
        HostKLDataRecord* items = nullptr;
        int count = 0;
    };
    // What is read is on loan: the test has to pass items to FreeKLData, and until then the array
    // counts in OutstandingArrays.
    Read ReadKLines() {
        Read read;
        EXPECT_TRUE(m_host.QuoteData().GetKLData(m_tencent, &read.items, &read.count, kOneMinuteKLType, 0));
        return read;
    }
    // Ticks until the stock's newest bar moved; false when it did not within many.
    bool TradeUntilItMoves() {
        constexpr int kManyTicks = 100;
        // The bars themselves are compared after each tick, as a tick may pass without changing
        // this stock.
        const auto before = m_host.Market().BarsOf(m_tencent, kOneMinuteKLType, 0);
        for (int tick = 0; tick < kManyTicks; ++tick) {
            m_host.ManualClock()->Advance(m_host.Market().Options().tickMs);
            if (m_host.Market().BarsOf(m_tencent, kOneMinuteKLType, 0) != before) return true;
        }
        return false;
    }

    hostsim::SimHost m_host;
    hosttest::QuoteCallbackSpy m_spy;
    INT64 m_tencent = 0;
};

TEST_F(HostSimLentKLines, AReadWithNothingChangedLendsTheSameArray) {
    const Read first = ReadKLines();
    m_host.QuoteData().FreeKLData(first.items);
    const Read again = ReadKLines();
    // The same address is expected, not just equal bars: with nothing changed, the host lends its
    // kept array again and builds no new one.
    EXPECT_EQ(again.items, first.items);
    EXPECT_EQ(again.count, first.count);
    m_host.QuoteData().FreeKLData(again.items);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 0);
}

TEST_F(HostSimLentKLines, AnArrayLentStaysAsItWasWhileTheMarketMovesAndTheNextReadGetsTheNewBars) {
    const Read held = ReadKLines();
    ASSERT_GT(held.count, 0);
    const std::vector<HostKLDataRecord> copy(held.items, held.items + held.count);
    ASSERT_TRUE(TradeUntilItMoves());
    const Read renewed = ReadKLines();
    EXPECT_NE(renewed.items, held.items);
    // The clock has not moved since the second read, so the market's own bars are what that read
    // should have returned.
    const auto bars = m_host.Market().BarsOf(m_tencent, kOneMinuteKLType, 0);
    ASSERT_EQ(renewed.count, static_cast<int>(bars.size()));
    EXPECT_EQ(renewed.items[renewed.count - 1].Close, bars.back().close);
    EXPECT_EQ(renewed.items[renewed.count - 1].Volume, bars.back().volume);
    for (int i = 0; i < held.count; ++i) {
        EXPECT_EQ(held.items[i].Close, copy[static_cast<std::size_t>(i)].Close) << i;
        EXPECT_EQ(held.items[i].Volume, copy[static_cast<std::size_t>(i)].Volume) << i;
    }
    // The old and the renewed array are both out, and each is given back by its own pointer.
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 2);
    m_host.QuoteData().FreeKLData(held.items);
    m_host.QuoteData().FreeKLData(renewed.items);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 0);
}

TEST_F(HostSimLentKLines, AnArrayNotOutIsNotTakenBack) {
    const Read read = ReadKLines();
    HostKLDataRecord stranger{};
    // A pointer the host never lent leaves the count at 1, and the second free of read.items
    // further down leaves it at 0, not -1.
    m_host.QuoteData().FreeKLData(&stranger);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 1);
    m_host.QuoteData().FreeKLData(read.items);
    m_host.QuoteData().FreeKLData(read.items);
    EXPECT_EQ(m_host.QuoteData().OutstandingArrays(), 0);
}

}  // namespace
