/*
 * Checks the data the simulated market produces: that it depends only on seed and ticks, that its
 * views of one stock agree, and that its times follow the trading calendar. Tests build a market
 * on a manual clock, run a number of ticks, and compare quotes, order book, ticks, minutes and
 * bars with each other instead of with stored prices. Fingerprint folds these views into one value
 * so that two markets, or one market at two moments, can be compared at once. The calendar tests
 * need no market and pin down the day and minute numbers that the bar tests rely on.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "MarketFixture.h"
#include "common/TimeText.h"
#include "hostsim/market/TradingCalendar.h"

namespace {

using hostsim::BarRecord;
using hostsim::kKLineKinds;
using hostsim::SimMarket;
using hostsim::TradingCalendar;
using markettest::MarketOnManualClock;
using markettest::QuietOptions;

// Everything the market shows of every stock, folded into one number.
class Fold {
public:
    // The result depends on the order of the values, so two markets must be folded in the same
    // sequence. Negative values convert to unsigned and the product wraps modulo 2^64, both well
    // defined.
    void Add(std::initializer_list<long long> values) {
        for (long long value : values) {
            m_hash = (m_hash ^ static_cast<std::uint64_t>(value)) * 0x100000001B3ULL;
        }
    }
    bool operator==(const Fold&) const = default;

private:
    // Must not be zero: from a zero start, leading zero values would leave the hash at zero and go
    // unnoticed.
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};

// Only reads the market, so taking a fingerprint does not disturb later comparisons.
Fold Fingerprint(const MarketOnManualClock& m) {
    Fold all;
    for (const hostsim::SimStock& stock : m.universe.Stocks()) {
        auto quote = *m.market->QuoteOf(stock.id);
        all.Add({quote.open, quote.lastClose, quote.price, quote.high, quote.low, quote.volume,
                 quote.turnover, quote.time});
        // A stock without a book contributes a default one. value_or returns by value, so the loop
        // keeps the book alive while it runs.
        for (const auto& gear : m.market->GearsOf(stock.id).value_or(hostsim::GearBook{})) {
            all.Add({gear.buyPrice, gear.sellPrice, gear.buyVolume, gear.sellVolume});
        }
        // Covers at most the newest 1000 ticks of a stock; the 300 ticks run below are judged
        // through this window.
        const auto ticks = m.market->TicksOf(stock.id, 0, 1000);
        for (const auto& tick : ticks) {
            all.Add({tick.price, tick.time, tick.sequence, tick.volume});
        }
        const auto minutes = m.market->MinutesOf(stock.id);
        for (const auto& minute : minutes) {
            all.Add({minute.time, minute.price, minute.averagePrice, minute.volume});
        }
        for (const auto& kind : kKLineKinds) {
            const auto bars = m.market->BarsOf(stock.id, kind.klType, 0);
            for (const BarRecord& bar : bars) {
                all.Add({bar.time, bar.open, bar.close, bar.high, bar.low, bar.volume});
            }
        }
    }
    return all;
}

TEST(HostSimMarket, TheSameSeedGivesTheSameMarketAnotherSeedAnother) {
    MarketOnManualClock first(QuietOptions(), 7), again(QuietOptions(), 7), other(QuietOptions(), 8);
    // Compared before any tick as well, so the generated history and opening prices must already
    // follow from the seed.
    EXPECT_EQ(Fingerprint(first), Fingerprint(again));
    first.Ticks(300);
    again.Ticks(300);
    other.Ticks(300);
    EXPECT_EQ(Fingerprint(first), Fingerprint(again));
    EXPECT_NE(*first.market->QuoteOf(first.Id(1, L"00700")), *other.market->QuoteOf(other.Id(1, L"00700")))
        << "prices of another seed";
}

TEST(HostSimMarket, AFrozenMarketKeepsEverythingAndWakesOnlyForTheHeartbeat) {
    hostsim::MarketOptions options = QuietOptions();
    options.tickMs = 0;
    MarketOnManualClock frozen(options);
    EXPECT_FALSE(frozen.clock.HasPending()) << "nothing moves, so nothing is scheduled";
    const Fold before = Fingerprint(frozen);
    frozen.clock.Advance(3600 * 1000);
    EXPECT_EQ(Fingerprint(frozen), before);
    EXPECT_EQ(frozen.market->TicksRun(), 0u);

    // tickMs is still 0 here, so the heartbeat is the one thing this second market schedules.
    options.heartbeatMs = 10000;
    MarketOnManualClock beating(options);
    beating.market->Subscribe(5, beating.Id(1, L"00700"), hostsim::SUB_BASIC_PRICE);
    // Advance returns how many tasks it ran: 60000 / 10000 = 6, with the one due exactly at the
    // end included. The subscription is there so that a tick, had one run, could have shown up as
    // an update.
    EXPECT_EQ(beating.clock.Advance(60000), 6) << "six heartbeats, no tick";
    EXPECT_EQ(beating.listener.Of("heartbeat").size(), 6u);
    EXPECT_TRUE(beating.listener.Of("moved").empty());
}

TEST(HostSimMarket, TickSequencesRiseByOneAndListsGiveTheNewestAboveTheStart) {
    MarketOnManualClock m;
    m.Ticks(200);
    const INT64 id = m.Id(1, L"00700");
    const std::vector<hostsim::TickRecord> all = m.market->TicksOf(id, 0, 1000);
    ASSERT_GT(all.size(), 50u);
    // Numbering starts at 1, and the list runs from oldest to newest.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].sequence, static_cast<long long>(i) + 1);
    }
    const long long last = all.back().sequence;
    // Five ticks lie above last - 5, from last - 4 to last. With room for three, the oldest two
    // are left out and last - 2 to last remain.
    const auto three = m.market->TicksOf(id, last - 5, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three.front().sequence, last - 2);
    EXPECT_EQ(three.back().sequence, last);
    // The start itself is excluded, so a caller that passes the last sequence it has seen gets
    // only newer ticks.
    EXPECT_TRUE(m.market->TicksOf(id, last, 10).empty());
    EXPECT_TRUE(m.market->TicksOf(id, 0, 0).empty());
    EXPECT_TRUE(m.market->TicksOf(12345, 0, 10).empty());
}

TEST(HostSimMarket, PricesStayOnTheLadderAndTheBookAroundThem) {
    MarketOnManualClock m;
    m.Ticks(300);
    for (const hostsim::SimStock& stock : m.universe.Stocks()) {
        const auto quote = *m.market->QuoteOf(stock.id);
        // The price step depends on the market and on the price level, so it is looked up for each
        // quote.
        const int step = m.universe.Ladder().StepAt(stock.market, quote.price);
        // Must stop the test here, since a zero step would make the remainder below a division by
        // zero.
        ASSERT_GT(step, 0);
        EXPECT_EQ(quote.price % step, 0) << stock.market << " " << quote.price;
        EXPECT_GE(quote.high, quote.price);
        EXPECT_LE(quote.low, quote.price);
        EXPECT_GE(quote.high, quote.open);
        EXPECT_LE(quote.low, quote.open);
        const hostsim::GearBook gears = *m.market->GearsOf(stock.id);
        EXPECT_EQ(gears[0].buyPrice, quote.price);
        EXPECT_GT(gears[0].sellPrice, quote.price);
        for (std::size_t level = 1; level < gears.size(); ++level) {
            EXPECT_GT(gears[level].sellPrice, gears[level - 1].sellPrice);
            // A buy price of 0 marks a level without a price, so falling prices are not asked of
            // it. A priced level after an empty one would still fail, as it cannot be below 0.
            if (gears[level].buyPrice != 0) {
                EXPECT_LT(gears[level].buyPrice, gears[level - 1].buyPrice);
            }
            EXPECT_EQ(gears[level].sellVolume % stock.lotSize, 0);
        }
    }
}

TEST(HostSimMarket, QuoteMinutesAndBarsAddUpToTheTicksOfTheDay) {
    MarketOnManualClock m;
    m.Ticks(150);
    const INT64 id = m.Id(1, L"00700");
    const auto quote = *m.market->QuoteOf(id);
    const auto ticks = m.market->TicksOf(id, 0, 1000);
    const auto minutes = m.market->MinutesOf(id);
    long long tickVolume = 0, tickTurnover = 0, minuteVolume = 0;
    for (const auto& tick : ticks) {
        tickVolume += tick.volume;
        tickTurnover += tick.turnover;
    }
    for (const auto& minute : minutes) {
        minuteVolume += minute.volume;
    }
    EXPECT_GT(quote.volume, 0);
    // Holds only while the day's ticks fit in the 1000 asked for, since the sums are taken over
    // that list.
    EXPECT_EQ(quote.volume, tickVolume);
    EXPECT_EQ(quote.turnover, tickTurnover);
    EXPECT_EQ(minuteVolume, tickVolume);
    EXPECT_EQ(quote.time, ticks.back().time);

    // 150 trading seconds: minutes 0, 1 and 2 of the day.
    const std::int32_t open = TradingCalendar::MinuteTime(1, TradingCalendar::kFirstDay, 0);
    ASSERT_EQ(minutes.size(), 3u);
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        EXPECT_EQ(minutes[i].time, open + 60 * static_cast<int>(i));
        EXPECT_EQ(minutes[i].openedMins, static_cast<int>(i));
        // The last close is that of the previous day, so it is the same in all minutes and not the
        // close of the minute before.
        EXPECT_EQ(minutes[i].lastClose, quote.lastClose);
        EXPECT_EQ(minutes[i].status, hostsim::kRecordValid);
    }
    EXPECT_EQ(minutes.back().price, quote.price);

    const auto days = m.market->BarsOf(id, 2, 0);
    // The day bar carries the time of the session's first minute, not midnight.
    EXPECT_EQ(days.back().time, open);
    EXPECT_EQ(days.back().close, quote.price);
    EXPECT_EQ(days.back().high, quote.high);
    EXPECT_EQ(days.back().volume, quote.volume);
    const auto ones = m.market->BarsOf(id, 1, 0);
    long long barVolume = 0;
    for (const BarRecord& bar : ones) {
        // One-minute bars also include the history before today, which must not count towards
        // today's volume.
        barVolume += bar.time >= open ? bar.volume : 0;
    }
    EXPECT_EQ(barVolume, quote.volume);
}

// One row per K-line type. The growth is the number of period starts passed in sixty trading
// minutes, not counting the bar already open at minute 0.
struct BarGrowth {
    const char* label;
    int klType;
    std::size_t newBarsInAnHour;
};

class HostSimMarketBars : public ::testing::TestWithParam<BarGrowth> {};

TEST_P(HostSimMarketBars, HaveAHistoryAndOpenANewBarEachPeriod) {
    const BarGrowth& c = GetParam();
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00700");
    const auto before = m.market->BarsOf(id, c.klType, 0);
    // The history plus the bar that is currently open.
    ASSERT_EQ(before.size(), static_cast<std::size_t>(hostsim::StockSeries::kHistoryBars) + 1);
    for (std::size_t i = 1; i < before.size(); ++i) {
        EXPECT_LT(before[i - 1].time, before[i].time) << i;
        EXPECT_GE(before[i].high, std::max(before[i].open, before[i].close));
        EXPECT_LE(before[i].low, std::min(before[i].open, before[i].close));
    }
    // Holds for week and month bars too, because the first day is a Monday and the first trading
    // day of its month.
    EXPECT_EQ(before.back().time, TradingCalendar::MinuteTime(1, TradingCalendar::kFirstDay, 0));
    // One tick is one trading second, so this reaches minute 60. That opens the one-minute bars of
    // minutes 1 to 60 and the five-minute bars of minutes 5, 10 and so on to 60, hence 60 and 12.
    // It stays within Hong Kong's 150 morning minutes.
    m.Ticks(3600);
    EXPECT_EQ(m.market->BarsOf(id, c.klType, 0).size(), before.size() + c.newBarsInAnHour);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(HostSim, HostSimMarketBars,
                         ::testing::Values(BarGrowth{"OneMinute", 1, 60}, BarGrowth{"FiveMinutes", 6, 12},
                                           BarGrowth{"FifteenMinutes", 7, 4},
                                           BarGrowth{"ThirtyMinutes", 8, 2}, BarGrowth{"SixtyMinutes", 9, 1},
                                           BarGrowth{"Day", 2, 0}, BarGrowth{"Week", 3, 0},
                                           BarGrowth{"Month", 4, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HostSimMarket, AdjustedBarsScaleAroundTheExRightDay) {
    MarketOnManualClock m;
    const INT64 id = m.Id(1, L"00005");
    const auto raw = m.market->BarsOf(id, 2, hostsim::REHAB_NONE);
    const auto forward = m.market->BarsOf(id, 2, hostsim::REHAB_FORWARD);
    const auto backward = m.market->BarsOf(id, 2, hostsim::REHAB_BACKWARD);
    ASSERT_EQ(raw.size(), forward.size());
    ASSERT_EQ(raw.size(), backward.size());
    // The factor is the stock's own; what it is matters less than where it applies.
    const std::int32_t exRight = TradingCalendar::MinuteTime(1, TradingCalendar::kFirstDay - 14,
                                                             0);  // ten trading days before the first day
    // Counted so that the test also proves where the split lies, and that both branches really
    // ran.
    int before = 0, after = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Forward adjustment lowers the older bars and leaves today's prices alone; backward
        // adjustment keeps the older bars and raises those from the ex-right day on.
        if (raw[i].time < exRight) {
            ++before;
            EXPECT_LT(forward[i].close, raw[i].close) << i;
            EXPECT_EQ(backward[i].close, raw[i].close) << i;
        } else {
            ++after;
            EXPECT_EQ(forward[i].close, raw[i].close) << i;
            EXPECT_GT(backward[i].close, raw[i].close) << i;
        }
        // Only prices are adjusted, not volumes.
        EXPECT_EQ(forward[i].volume, raw[i].volume);
    }
    EXPECT_EQ(after, 11);  // the ex-right day, nine days after it, the first day
    EXPECT_EQ(before, static_cast<int>(raw.size()) - 11);
    // An unknown K-line type, an adjustment outside the known values or an unknown stock gives an
    // empty list, not an error.
    EXPECT_TRUE(m.market->BarsOf(id, 5, 0).empty());
    EXPECT_TRUE(m.market->BarsOf(id, 2, 3).empty());
    EXPECT_TRUE(m.market->BarsOf(id, 2, -1).empty());
    EXPECT_TRUE(m.market->BarsOf(0, 2, 0).empty());
}

// The minute counts trading minutes from the open and leaves out the lunch break; the day is a day
// number since 1970.
struct MinuteTimeCase {
    const char* label;
    int market;
    int day;
    int minute;
    const char* localText;
};

class HostSimTradingCalendar : public ::testing::TestWithParam<MinuteTimeCase> {};

// Turns the UTC time back into the market's local text, so a wrong session start or a wrong offset
// shows up as a wrong clock time.
TEST_P(HostSimTradingCalendar, MinutesFallInTheMarketsLocalSessions) {
    const MinuteTimeCase& c = GetParam();
    std::string text;
    FormatMarketTime(text, TradingCalendar::MinuteTime(c.market, c.day, c.minute), c.market);
    EXPECT_EQ(text, c.localText);
}

constexpr int kMonday = TradingCalendar::kFirstDay;
constexpr int kNextMonday = kMonday + 7;  // after the US daylight-saving start of 2026-03-08

// Hong Kong's morning has 150 minutes, so minute 149 is 11:59 and minute 150 is 13:00; 180 more
// make 329 the last. Shanghai and Shenzhen have 120 in each half, and the US has 390 without a
// break.
INSTANTIATE_TEST_SUITE_P(
    HostSim, HostSimTradingCalendar,
    ::testing::Values(MinuteTimeCase{"HongKongOpen", 1, kMonday, 0, "2026-03-02 09:30:00"},
                      MinuteTimeCase{"HongKongLastMorningMinute", 1, kMonday, 149, "2026-03-02 11:59:00"},
                      MinuteTimeCase{"HongKongAfternoon", 1, kMonday, 150, "2026-03-02 13:00:00"},
                      MinuteTimeCase{"HongKongLastMinute", 1, kMonday, 329, "2026-03-02 15:59:00"},
                      MinuteTimeCase{"ShanghaiAfternoon", 3, kMonday, 120, "2026-03-02 13:00:00"},
                      MinuteTimeCase{"ShenzhenLastMinute", 4, kMonday, 239, "2026-03-02 14:59:00"},
                      MinuteTimeCase{"UsOpenInWinterTime", 2, kMonday, 0, "2026-03-02 09:30:00"},
                      MinuteTimeCase{"UsOpenInSummerTime", 2, kNextMonday, 0, "2026-03-09 09:30:00"},
                      MinuteTimeCase{"UsLastMinute", 2, kMonday, 389, "2026-03-02 15:59:00"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HostSimTradingCalendar, WeekendsAreSkippedAndPeriodsStartOnTheirFirstTradingDay) {
    // Three calendar days lie between this Friday and the next Monday, so both directions must
    // step over a whole weekend.
    const int friday = kMonday + 4;
    EXPECT_EQ(TradingCalendar::NextTradingDay(friday), kNextMonday);
    EXPECT_EQ(TradingCalendar::PreviousTradingDay(kNextMonday), friday);
    EXPECT_FALSE(TradingCalendar::IsTradingDay(kMonday - 1));
    EXPECT_EQ(TradingCalendar::FirstTradingDayOfWeek(TradingCalendar::WeekOf(friday)), kMonday);
    EXPECT_EQ(TradingCalendar::FirstTradingDayOfMonth(TradingCalendar::MonthOf(kMonday)), kMonday);
    // One month earlier begins on a weekend, so the first trading day is not simply the first of
    // the month.
    EXPECT_EQ(TradingCalendar::FirstTradingDayOfMonth(TradingCalendar::MonthOf(kMonday) - 1),
              TradingCalendar::DayOf(2026, 2, 2));  // 2026-02-01 is a Sunday
    EXPECT_EQ(TradingCalendar::DayOf(2026, 3, 2), kMonday);
    // US noon before and after the change: seven hours apart from Hong Kong's open minute in UTC, then six.
    EXPECT_EQ(TradingCalendar::MinuteTime(2, kMonday, 0) - kMonday * 86400, 14 * 3600 + 1800);
    // 13:30 UTC after the change against 14:30 before it, while the local opening time stays
    // 09:30. The product of day number and 86400 is about 1.77 billion and still fits a 32-bit
    // int.
    EXPECT_EQ(TradingCalendar::MinuteTime(2, kNextMonday, 0) - kNextMonday * 86400, 13 * 3600 + 1800);
}

}  // namespace
