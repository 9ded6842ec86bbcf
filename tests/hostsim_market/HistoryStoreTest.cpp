// The simulated host's history store and reference data: date texts, pages and time points over the
// market's own bars, trading days, suspensions and the ex-right event behind the adjusted bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarketFixture.h"
#include "common/TimeText.h"
#include "hostsim/market/DateText.h"
#include "hostsim/market/HistoryKLines.h"
#include "hostsim/market/ReferenceData.h"
#include "hostsim/market/TradingCalendar.h"

namespace {

using hostsim::BarRecord;
using hostsim::HistoryBar;
using hostsim::TradingCalendar;
using markettest::MarketOnManualClock;

// The tests below also use the plain numbers 3 and 4, which give week bars and month bars.
constexpr int kDayKLType = 2;
constexpr int kFiveMinuteKLType = 6;

struct DateTextCase {
    const char* name;
    const wchar_t* text;
    bool valid;
    // Year, month and day as decimal digits: 2026-03-02 is 20260302.
    int dateNumber;  // of the day, when valid
    // Seconds since local midnight: 09:30:15 is 9 * 3600 + 30 * 60 + 15 = 34215.
    int secondOfDay;
};

// The accepted years are bounded at both ends: dates before 1970 are refused, and so is
// 2038-01-20, the day after signed 32-bit Unix time runs out.
const DateTextCase kDateTexts[] = {
    {"ADate", L"2026-03-02", true, 20260302, 0},
    {"ADateAndTime", L"2026-03-02 09:30:15", true, 20260302, 34215},
    {"TheLastSecondOfTheYear", L"2025-12-31 23:59:59", true, 20251231, 86399},
    {"LeapDay", L"2024-02-29", true, 20240229, 0},
    {"NoLeapDay", L"2025-02-29", false, 0, 0},
    {"MonthThirteen", L"2026-13-01", false, 0, 0},
    {"DayZero", L"2026-03-00", false, 0, 0},
    {"Hour24", L"2026-03-02 24:00:00", false, 0, 0},
    {"SlashesForDashes", L"2026/03/02", false, 0, 0},
    {"NoPadding", L"2026-3-2", false, 0, 0},
    {"LeadingBlank", L" 2026-03-02", false, 0, 0},
    {"TimeWithoutSeconds", L"2026-03-02 09:30", false, 0, 0},
    {"Empty", L"", false, 0, 0},
    {"BeforeUnixTime", L"1969-12-31", false, 0, 0},
    {"BeyondThirtyTwoBits", L"2038-01-20", false, 0, 0},
    {"Letters", L"abcd-ef-gh", false, 0, 0},
};

TEST(HostSimDateText, ReadsADateOrADateAndTimeAndNothingElse) {
    for (const DateTextCase& c : kDateTexts) {
        SCOPED_TRACE(c.name);
        const auto at = hostsim::ParseLocalDateTime(c.text);
        // An ASSERT, because the fields are read through the optional below; a failure here ends
        // the test and skips the remaining cases.
        ASSERT_EQ(at.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(TradingCalendar::DateNumberOf(at->day), c.dateNumber);
            EXPECT_EQ(at->secondOfDay, c.secondOfDay);
        }
    }
}

TEST(HostSimDateText, RangesCoverWholeLocalDays) {
    const auto day = *hostsim::ParseLocalDateTime(L"2026-03-02");
    // Hong Kong is UTC+8; New York is UTC-5 in March before the switch.
    EXPECT_EQ(hostsim::RangeStartTime(1, day), TradingCalendar::kFirstDay * 86400 - 8 * 3600);
    // The end is the last second of the local day. The next midnight in Hong Kong is 16:00 UTC of
    // the same date, less one second.
    EXPECT_EQ(hostsim::RangeEndTime(1, day), TradingCalendar::kFirstDay * 86400 + 16 * 3600 - 1);
    // Midnight in New York is 05:00 UTC, so the offset is added here where Hong Kong's is
    // subtracted.
    EXPECT_EQ(hostsim::RangeStartTime(2, day), TradingCalendar::kFirstDay * 86400 + 5 * 3600);
    EXPECT_EQ(TradingCalendar::LocalDayOf(1, hostsim::RangeEndTime(1, day)), TradingCalendar::kFirstDay);
    EXPECT_EQ(TradingCalendar::LocalDayOf(1, hostsim::RangeEndTime(1, day) + 1),
              TradingCalendar::kFirstDay + 1);
}

// A market with half an hour of trading behind it.
class HistoryStore : public testing::Test {
protected:
    HistoryStore() { m.Ticks(1800); }
    // Gives the market's own bars, which the history reads are measured against. A rehab of 0
    // means raw bars and 1 the forward-adjusted ones.
    std::vector<BarRecord> Bars(int klType, int rehab = 0) { return m.market->BarsOf(Id(), klType, rehab); }
    INT64 Id() const { return m.Id(1, L"00700"); }

    MarketOnManualClock m;
};

TEST_F(HistoryStore, PagesReadBackEveryBarOfTheMarketInOrder) {
    for (int klType : {1, kDayKLType, 3, 4, kFiveMinuteKLType, 9}) {
        SCOPED_TRACE(klType);
        const std::vector<BarRecord> bars = Bars(klType, 1);
        std::vector<BarRecord> read;
        std::wstring start;
        // The limit keeps the test from looping forever if a page names a next bar that does not
        // move on. At 7 bars a page it allows 700 bars; the 121 day bars need 18 pages.
        for (int pages = 0; pages < 100; ++pages) {
            const auto page =
                m.market->HistoryKLinesOf(Id(), klType, 1, start.empty() ? nullptr : &start, nullptr, 7);
            ASSERT_TRUE(page.has_value());
            for (const HistoryBar& bar : page->bars) read.push_back(bar.bar);
            if (!page->hasNext) break;
            std::string text;
            FormatMarketTime(text, page->nextTime, 1);
            // The time text has only digits, dashes, colons and a blank, so widening it character
            // by character is enough to pass it back in.
            start.assign(text.begin(), text.end());
        }
        // Comparing the whole lists catches a missing bar, a repeated one and a wrong order alike.
        EXPECT_EQ(read, bars);
    }
}

TEST_F(HistoryStore, APageStopsAtItsLimitAndNamesTheNextBar) {
    const std::vector<BarRecord> bars = Bars(kDayKLType);
    const auto page = hostsim::PageOf(bars, {}, 3);
    ASSERT_EQ(page.bars.size(), 3u);
    EXPECT_TRUE(page.hasNext);
    EXPECT_EQ(page.nextTime, bars[3].time);
    // The first bar of the list has no bar before it to compare with, so its rate is 0.
    EXPECT_EQ(page.bars[0].changeRate, 0);
    // The rate is in units of 1/100000 of the previous close: a rise from 100 to 102 gives 2 *
    // 100000 / 100 = 2000, which is 2 percent.
    EXPECT_EQ(page.bars[2].changeRate, (bars[2].close - bars[1].close) * 100000 / bars[1].close);
    // A limit of 0 means no limit.
    const auto all = hostsim::PageOf(bars, {}, 0);
    EXPECT_EQ(all.bars.size(), bars.size());
    EXPECT_FALSE(all.hasNext);
    // A page that is filled exactly by the last bar must not claim that there is another.
    EXPECT_FALSE(hostsim::PageOf(bars, {}, static_cast<int>(bars.size())).hasNext);
}

struct RangeCase {
    const char* name;
    const wchar_t* start;  // null: open
    const wchar_t* end;
    int expectedBars;  // -1: the read fails
};

// Day bars: the 120 history bars end on Friday 2026-02-27; the first day is Monday 2026-03-02.
const RangeCase kDayRanges[] = {
    {"OneWeek", L"2026-02-23", L"2026-02-27", 5},
    {"AWeekend", L"2026-02-28", L"2026-03-01", 0},
    {"ReversedIsEmpty", L"2026-02-27", L"2026-02-23", 0},
    {"TheEndDayIsIncluded", L"2026-02-27", L"2026-02-27", 1},
    {"ATimeAfterTheOpenLeavesThatDayOut", L"2026-02-27 09:30:01", L"2026-03-02", 1},
    {"FromTheFirstDayOnIsToday", L"2026-03-02", nullptr, 1},
    {"BeforeTheHistory", L"2016-01-01", L"2016-02-01", 0},
    {"MalformedStart", L"2026-2-23", L"2026-02-27", -1},
    {"MalformedEnd", L"2026-02-23", L"27.02.2026", -1},
};

// A day bar counts by its own time, the opening at 09:30. A start of 09:30:01 on Friday therefore
// drops Friday's bar and leaves only Monday's. A reversed range is a valid read with no bars,
// while a malformed date gives no page at all.
TEST_F(HistoryStore, DateRangesSelectTheBarsOfTheirLocalDays) {
    for (const RangeCase& c : kDayRanges) {
        SCOPED_TRACE(c.name);
        // A string cannot be built from a null pointer, so an open end gets an unused empty string
        // here and is passed as null in the call.
        const std::wstring start = c.start == nullptr ? L"" : c.start;
        const std::wstring end = c.end == nullptr ? L"" : c.end;
        const auto page = m.market->HistoryKLinesOf(Id(), kDayKLType, 0, c.start ? &start : nullptr,
                                                    c.end ? &end : nullptr, 0);
        ASSERT_EQ(page.has_value(), c.expectedBars >= 0);
        if (page) {
            EXPECT_EQ(static_cast<int>(page->bars.size()), c.expectedBars);
        }
    }
}

// The result has no value in these cases, which sets them apart from a known stock whose range
// holds no bars.
TEST_F(HistoryStore, UnknownStocksTypesAndAdjustmentsHaveNoHistory) {
    EXPECT_FALSE(m.market->HistoryKLinesOf(0, kDayKLType, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(m.market->HistoryKLinesOf(Id(), 5, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(m.market->HistoryKLinesOf(Id(), kDayKLType, 3, nullptr, nullptr, 0));
    EXPECT_FALSE(m.market->HistoryKLinesOf(Id(), kDayKLType, -1, nullptr, nullptr, 0));
}

struct PointCase {
    const char* name;
    int klType;
    const wchar_t* point;
    // Chooses what a point without a bar gets: 0 an invalid item, 1 the nearest bar before it, 2
    // the nearest bar after it.
    int noDataMode;
    const wchar_t* expectedBarDay;  // local date of the bar given; null: an invalid item
};

// Week and month bars carry the date of their first trading day: Saturday 02-28 falls in the week
// bar of Monday 02-23, and the bar of February is dated 02-02 because the 1st is a Sunday. A
// malformed point stays invalid even in mode 2, which would otherwise look for a later bar.
const PointCase kPoints[] = {
    {"MidnightOfATradingDayIsItsDayBar", kDayKLType, L"2026-02-25", 0, L"2026-02-25"},
    {"AfterTheCloseIsStillThatDay", kDayKLType, L"2026-02-25 23:00:00", 0, L"2026-02-25"},
    {"ASaturdayHasNoDayBar", kDayKLType, L"2026-02-28", 0, nullptr},
    {"ASaturdayBeforeIsFriday", kDayKLType, L"2026-02-28 12:00:00", 1, L"2026-02-27"},
    {"ASaturdayAfterIsMonday", kDayKLType, L"2026-02-28", 2, L"2026-03-02"},
    {"ASaturdayIsInItsWeeksBar", 3, L"2026-02-28", 0, L"2026-02-23"},
    {"MidMonthIsTheMonthsBar", 4, L"2026-02-15", 0, L"2026-02-02"},
    {"BeforeEveryBarNothingBefore", kDayKLType, L"2000-01-05", 1, nullptr},
    {"BeforeEveryBarTheOldestAfter", 4, L"2000-01-05", 2, L"2016-03-01"},
    {"AMalformedPoint", kDayKLType, L"2026-02-25T10:00:00", 2, nullptr},
    {"InsideAFiveMinuteBar", kFiveMinuteKLType, L"2026-02-27 15:58:59", 0, L"2026-02-27"},
    {"TheLunchBreakHasNoFiveMinuteBar", kFiveMinuteKLType, L"2026-02-27 12:30:00", 0, nullptr},
    {"TheLunchBreakBeforeIsTheMorningsLast", kFiveMinuteKLType, L"2026-02-27 12:30:00", 1, L"2026-02-27"},
};

TEST_F(HistoryStore, TimePointsGetTheBarThatCoversThemOrWhatNoDataModeSays) {
    for (const PointCase& c : kPoints) {
        SCOPED_TRACE(c.name);
        const std::vector<BarRecord> bars = Bars(c.klType);
        const HistoryBar got =
            hostsim::BarAtPoint(bars, hostsim::KLineKindIndex(c.klType), 1, c.point, c.noDataMode);
        if (c.expectedBarDay == nullptr) {
            EXPECT_FALSE(got.valid);
            // An invalid item must not carry prices left over from some other bar.
            EXPECT_EQ(got.bar.open, 0);
            continue;
        }
        ASSERT_TRUE(got.valid);
        std::string text;
        FormatMarketTime(text, got.bar.time, 1);
        // The first ten characters of the time text are the date, so five-minute bars are compared
        // by day only.
        EXPECT_EQ(std::wstring(text.begin(), text.begin() + 10), c.expectedBarDay);
        // The bar must be one of the list unchanged, not one put together for the point.
        bool inList = false;
        for (const BarRecord& bar : bars) inList = inList || bar == got.bar;
        EXPECT_TRUE(inList);
    }
}

TEST_F(HistoryStore, TheFiveMinuteBarOfAPointStartsWithinFiveMinutesBeforeIt) {
    const auto at = *hostsim::ParseLocalDateTime(L"2026-02-27 15:58:59");
    const HistoryBar got = hostsim::BarAtPoint(
        Bars(kFiveMinuteKLType), hostsim::KLineKindIndex(kFiveMinuteKLType), 1, L"2026-02-27 15:58:59", 0);
    // For a text with a time of day the range starts at that very second, which gives the point in
    // Unix time. From 15:55:00 to 15:58:59 is 3 * 60 + 59 = 239 seconds.
    const std::int32_t point = hostsim::RangeStartTime(1, at);
    EXPECT_EQ(got.bar.time, point - 239);  // 15:55:00
}

TEST(HostSimKLPoints, AreAnsweredAfterTheDelayInWholeStocksWithinTheLimit) {
    MarketOnManualClock m;
    hostsim::KLPointsQuery query;
    // The id 0 belongs to no stock. It still takes up its two places in the answer, both invalid.
    query.stockIds = {m.Id(1, L"00700"), m.Id(1, L"00005"), 0};
    query.points = {L"2026-02-25", L"2026-02-28"};
    query.klType = kDayKLType;
    const int all = m.market->RequestKLPoints(query);
    // Changed after the first request was made and before it is answered; the first answer must
    // still hold all 6 items. The second stops at 4, because a third stock would exceed 5 and
    // stocks are not split.
    query.maxCount = 5;  // two whole stocks of two points
    const int limited = m.market->RequestKLPoints(query);
    EXPECT_NE(all, 0);
    EXPECT_NE(limited, all);
    // Both requests were made at the same moment, so 1 ms before the delay is over neither may
    // have been answered.
    m.clock.Advance(m.market->Options().answerMs - 1);
    EXPECT_TRUE(m.listener.Of("points").empty());
    m.clock.Advance(1);
    ASSERT_EQ(m.listener.points.size(), 2u);
    const std::vector<HistoryBar>& answer = m.listener.points[0];
    ASSERT_EQ(answer.size(), 6u);
    EXPECT_EQ(m.listener.Of("points")[0].a, all);
    // Items are laid out stock by stock with the points in the order given, so with two points the
    // second stock starts at index 2 and the unknown one at 4.
    EXPECT_EQ(answer[0], hostsim::BarAtPoint(m.market->BarsOf(query.stockIds[0], kDayKLType, 0),
                                             hostsim::KLineKindIndex(kDayKLType), 1, L"2026-02-25", 0));
    EXPECT_TRUE(answer[0].valid);
    EXPECT_FALSE(answer[1].valid);  // a Saturday
    EXPECT_TRUE(answer[2].valid);
    EXPECT_FALSE(answer[4].valid);  // the unknown stock
    EXPECT_FALSE(answer[5].valid);
    EXPECT_EQ(m.listener.points[1].size(), 4u);
    EXPECT_EQ(m.listener.Of("points")[1].a, limited);
}

// The request still gets a number other than 0, so the number alone does not tell that an answer
// will come.
TEST(HostSimKLPoints, SilentPullsLeaveThemUnanswered) {
    hostsim::MarketOptions options = markettest::QuietOptions();
    options.silentPulls = true;
    MarketOnManualClock m(options);
    hostsim::KLPointsQuery query;
    query.stockIds = {m.Id(1, L"00700")};
    query.points = {L"2026-02-25"};
    query.klType = kDayKLType;
    EXPECT_NE(m.market->RequestKLPoints(query), 0);
    m.clock.Advance(60000);
    EXPECT_TRUE(m.listener.points.empty());
}

struct TradeDateCase {
    const char* name;
    int market;
    const wchar_t* start;
    const wchar_t* end;
    // Read only when dates are returned, and then both entries must be there: a case with a count
    // above 0 needs two dates, even if they are the same.
    std::vector<int> expected;  // first and last date, or empty
    std::size_t count;
};

// The host's today is Monday 2026-03-02, where each list stops: from Thursday 02-26 that leaves
// 02-26, 02-27 and 03-02. Weekdays count without regard to holidays, so 2016-01-01 is the first of
// the 6 days up to 2016-01-08. A start at 23:59:59 and an end at 00:00:00 of the same day still
// give that day.
const TradeDateCase kTradeDates[] = {
    {"AWeekAcrossAMonthEndStopsToday", 1, L"2026-02-26", L"2026-03-04", {20260226, 20260302}, 3},
    {"AWeekendAlone", 2, L"2026-02-28", L"2026-03-01", {}, 0},
    {"ReversedIsEmpty", 3, L"2026-03-04", L"2026-02-26", {}, 0},
    {"ATimeOfDayDoesNotCount", 4, L"2026-03-02 23:59:59", L"2026-03-02 00:00:00", {20260302, 20260302}, 1},
    {"NoStartBeginsWithTheCalendar", 1, nullptr, L"2016-01-08", {20160101, 20160108}, 6},
    {"NoEndStopsToday", 1, L"2026-02-27", nullptr, {20260227, 20260302}, 2},
    {"TheFutureIsNotKnown", 1, L"2026-03-03", L"2027-01-01", {}, 0},
    {"AMarketTheHostLacks", 5, L"2026-02-26", L"2026-03-04", {}, 0},
    {"AMalformedDate", 1, L"2026-02-26", L"tomorrow", {}, 0},
};

TEST(HostSimReferenceData, TradingDaysAreTheWeekdaysOfTheRangeUpToToday) {
    MarketOnManualClock m;
    const hostsim::ReferenceData reference(*m.market);
    for (const TradeDateCase& c : kTradeDates) {
        SCOPED_TRACE(c.name);
        const std::wstring start = c.start == nullptr ? L"" : c.start;
        const std::wstring end = c.end == nullptr ? L"" : c.end;
        const std::vector<int> dates =
            reference.TradeDates(c.market, c.start ? &start : nullptr, c.end ? &end : nullptr);
        // A malformed date and an unknown market give an empty list, just like a range without
        // trading days, so a caller cannot tell them apart.
        ASSERT_EQ(dates.size(), c.count);
        if (!dates.empty()) {
            EXPECT_EQ(dates.front(), c.expected[0]);
            EXPECT_EQ(dates.back(), c.expected[1]);
        }
    }
    // The range spans 3714 days, which is 530 whole weeks with 2650 weekdays, and then a Friday, a
    // weekend and a Monday, which add 2.
    EXPECT_EQ(reference.TradeDates(1, nullptr, nullptr).size(), 2652u);  // weekdays of 2016-01-01..2026-03-02
}

TEST(HostSimReferenceData, SomeStocksWereSuspendedBeforeTheirOldestDayBarTheSameForTheSameSeed) {
    MarketOnManualClock m;
    const hostsim::ReferenceData reference(*m.market);
    MarketOnManualClock again;
    const hostsim::ReferenceData referenceAgain(*again.market);
    std::size_t suspended = 0;
    for (const hostsim::SimStock& stock : m.universe.Stocks()) {
        const std::vector<int> days = reference.SuspensionDaysOf(stock.id);
        // The second market is built in the same way as the first, so any difference would come
        // from something other than the seed.
        EXPECT_EQ(days, referenceAgain.SuspensionDaysOf(stock.id));
        if (days.empty() || stock.suspended) continue;  // a stock suspended now has a test of its own
        ++suspended;
        EXPECT_LE(days.size(), static_cast<std::size_t>(hostsim::ReferenceData::kMaxSuspendedDays));
        const auto bars = m.market->BarsOf(stock.id, kDayKLType, 0);
        // The days are in ascending order, so the last one is the latest. It has to lie before the
        // oldest day bar, or the stock would have a bar for a day on which it was suspended.
        EXPECT_LT(TradingCalendar::MinuteTime(stock.market, days.back(), 0), bars.front().time);
        for (int day : days) EXPECT_TRUE(TradingCalendar::IsTradingDay(day));
    }
    // Together with the next check this shows that the loop had something to test and that
    // suspension is not given to every stock.
    EXPECT_GT(suspended, 0u);
    EXPECT_LT(suspended, m.universe.Stocks().size());
}

TEST(HostSimReferenceData, SuspensionDaysAreNarrowedByTheRange) {
    MarketOnManualClock m;
    const hostsim::ReferenceData reference(*m.market);
    for (const hostsim::SimStock& stock : m.universe.Stocks()) {
        const std::vector<int> days = reference.SuspensionDaysOf(stock.id);
        // Two days are needed so that a range starting at the second has one to leave out.
        if (days.size() < 2) continue;
        std::string from;
        FormatMarketTime(from, TradingCalendar::MinuteTime(stock.market, days[1], 0), stock.market);
        // Cuts the time text down to its date, the first ten characters, to use it as the start of
        // the range.
        const std::wstring start(from.begin(), from.begin() + 10);
        const auto narrowed = reference.SuspensionDays(stock.id, &start, nullptr);
        ASSERT_TRUE(narrowed.has_value());
        EXPECT_EQ(*narrowed, std::vector<int>(days.begin() + 1, days.end()));
        const std::wstring bad = L"2026-02-30";
        // One malformed end is enough to fail the whole request, even when the other is valid.
        EXPECT_FALSE(reference.SuspensionDays(stock.id, &start, &bad).has_value());
        EXPECT_EQ(reference.SuspensionDays(stock.id, nullptr, nullptr), days);
        // One such stock is enough. If the loop runs out without finding one, nothing has been
        // checked, so the test fails instead of passing silently.
        return;
    }
    FAIL() << "no stock of seed 1 was suspended for two days";
}

TEST(HostSimReferenceData, TheExRightEventIsTheOneTheAdjustedBarsUse) {
    MarketOnManualClock m;
    const hostsim::ReferenceData reference(*m.market);
    for (const hostsim::SimStock& stock : m.universe.Stocks()) {
        SCOPED_TRACE(stock.id);
        const auto event = reference.ExRightOf(stock.id);
        ASSERT_TRUE(event.has_value());
        const auto raw = m.market->BarsOf(stock.id, kDayKLType, 0);
        const auto forward = m.market->BarsOf(stock.id, kDayKLType, 1);
        const std::int32_t exTime = TradingCalendar::MinuteTime(stock.market, event->day, 0);
        // Moves to the last raw bar before the ex-right day. The checks below also read the bar
        // after it, so the event must not lie beyond the newest bar.
        std::size_t last = 0;
        while (last + 1 < raw.size() && raw[last + 1].time < exTime) ++last;
        EXPECT_EQ(event->closeBefore, raw[last].close);
        // The factor is in thousandths, and adding 500 rounds to the nearest unit: 1001 at a
        // factor of 950 gives (950950 + 500) / 1000 = 951.
        EXPECT_EQ(forward[last].close, (raw[last].close * event->forwardFactor + 500) / 1000);
        EXPECT_EQ(forward[last + 1].close, raw[last + 1].close);  // the ex-right day is not adjusted
        // The division drops the remainder here: for the same 1001 and 950 the dividend is 1001 -
        // 950 = 51.
        EXPECT_EQ(event->dividendPerShare, raw[last].close - raw[last].close * event->forwardFactor / 1000);
    }
    EXPECT_FALSE(reference.ExRightOf(0).has_value());
}

TEST(HostSimReferenceData, StockListsHoldTheUniversesStocksOfAMarketAndType) {
    MarketOnManualClock m;
    const hostsim::ReferenceData reference(*m.market);
    const auto warrants = reference.StockList(1, hostsim::SIM_STOCK_WARRANT);
    // An ASSERT, because the first entry is read from here on.
    ASSERT_EQ(warrants.size(), 1u);
    EXPECT_EQ(warrants[0]->code, L"13999");
    EXPECT_EQ(reference.StockList(2, hostsim::SIM_STOCK_EQUITY).size(), 33u);
    EXPECT_TRUE(reference.StockList(2, hostsim::SIM_STOCK_WARRANT).empty());
    EXPECT_TRUE(reference.StockList(7, hostsim::SIM_STOCK_EQUITY).empty());
    // The listing time is text in the form the date reader accepts, which is how its day is
    // obtained here.
    const std::wstring listed = reference.ListTimeOf(warrants[0]->id);
    const auto at = hostsim::ParseLocalDateTime(listed);
    ASSERT_TRUE(at.has_value()) << std::string(listed.begin(), listed.end());
    EXPECT_TRUE(TradingCalendar::IsTradingDay(at->day));
    // Every listed stock has to be older than the calendar's first day; this checks it for the
    // warrant.
    EXPECT_LT(at->day, hostsim::ReferenceData::kCalendarFirstDay);
    EXPECT_TRUE(reference.ListTimeOf(0).empty());
}

}  // namespace
