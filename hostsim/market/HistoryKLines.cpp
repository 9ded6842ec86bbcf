/*
 * Answers history queries over one stock's bars, either as a page of the bars inside a time range
 * or as the one bar that belongs to a time point. Request texts go through the date parser first,
 * and a text it rejects ends the query with nothing or an invalid item. Both readers compute a
 * bar's change from its neighbour in the list they are given, so callers must pass the whole
 * series, oldest first, and not a cut-out.
 */
#include "hostsim/market/HistoryKLines.h"

#include <algorithm>
#include <limits>

#include "hostsim/market/DateText.h"
#include "hostsim/market/KLineKinds.h"
#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

namespace {

constexpr std::int64_t kRateScale = 100000;

std::int32_t ChangeRate(std::int64_t close, std::int64_t previousClose) {
    // Without a positive earlier close there is no base to divide by, so the change counts as 0.
    if (previousClose <= 0) {
        return 0;
    }
    // Multiplying before dividing keeps the fraction: a close of 10500 after 10000 gives 500 *
    // 100000 / 10000 = 5000, which is 5 percent.
    const std::int64_t rate = (close - previousClose) * kRateScale / previousClose;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(rate, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The bar at index with its change against the bar before it in the list (0 for the oldest).
HistoryBar WithChange(const std::vector<BarRecord>& bars, std::size_t index) {
    HistoryBar out;
    out.bar = bars[index];
    out.changeRate = index == 0 ? 0 : ChangeRate(bars[index].close, bars[index - 1].close);
    return out;
}

// The period key of a time in the market for a day, week or month kind.
int PeriodOf(BarPeriod period, int market, std::int32_t time) {
    const int day = TradingCalendar::LocalDayOf(market, time);
    switch (period) {
        case BarPeriod::Week:
            return TradingCalendar::WeekOf(day);
        case BarPeriod::Month:
            return TradingCalendar::MonthOf(day);
        default:
            return day;
    }
}

bool Covers(const KLineKind& kind, int market, const BarRecord& bar, std::int32_t point) {
    if (kind.period == BarPeriod::Minutes) {
        // The end is exclusive and summed in 64 bits so that it cannot overflow near the last
        // 32-bit second. A 5-minute bar at 600 covers 600 to 899; 900 is outside it.
        return bar.time <= point && std::int64_t{point} < std::int64_t{bar.time} + kind.minutes * 60;
    }
    return PeriodOf(kind.period, market, bar.time) == PeriodOf(kind.period, market, point);
}

HistoryBar InvalidAt(std::int32_t time) {
    HistoryBar out;
    out.valid = false;
    out.bar = BarRecord{};
    out.bar.status = 0;
    out.bar.time = time;
    return out;
}

}  // namespace

std::optional<TimeRange> RangeOfTexts(int market, const std::wstring* start, const std::wstring* end) {
    TimeRange range;
    if (start != nullptr) {
        std::optional<LocalDateTime> at = ParseLocalDateTime(*start);
        if (!at) {
            return std::nullopt;
        }
        range.from = RangeStartTime(market, *at);
    }
    if (end != nullptr) {
        std::optional<LocalDateTime> at = ParseLocalDateTime(*end);
        if (!at) {
            return std::nullopt;
        }
        range.to = RangeEndTime(market, *at);
    }
    return range;
}

HistoryPage PageOf(const std::vector<BarRecord>& bars, const TimeRange& range, int maxCount) {
    HistoryPage page;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].time < range.from || bars[i].time > range.to) {
            continue;
        }
        // The check comes before the append, so hasNext is set only when one more bar in range
        // exists; a range of exactly maxCount bars ends without it.
        if (maxCount > 0 && page.bars.size() == static_cast<std::size_t>(maxCount)) {
            page.hasNext = true;
            page.nextTime = bars[i].time;
            break;
        }
        page.bars.push_back(WithChange(bars, i));
    }
    return page;
}

HistoryBar BarAtPoint(const std::vector<BarRecord>& bars, int kindIndex, int market,
                      const std::wstring& point, int noDataMode) {
    std::optional<LocalDateTime> at = ParseLocalDateTime(point);
    if (!at || kindIndex < 0 || static_cast<std::size_t>(kindIndex) >= kKLineKinds.size()) {
        return InvalidAt(0);
    }
    const KLineKind& kind = kKLineKinds[static_cast<std::size_t>(kindIndex)];
    const std::int32_t time = RangeStartTime(market, *at);
    // The first bar after the point; the one before it is the newest at or before the point.
    const auto after = std::upper_bound(bars.begin(), bars.end(), time,
                                        [](std::int32_t t, const BarRecord& bar) { return t < bar.time; });
    const std::size_t afterIndex = static_cast<std::size_t>(after - bars.begin());
    const bool hasBefore = afterIndex > 0;
    const bool hasAfter = afterIndex < bars.size();
    // The newest bar at or before the point can still miss it, as when the point falls into a gap
    // between two minute bars.
    if (hasBefore && Covers(kind, market, bars[afterIndex - 1], time)) {
        return WithChange(bars, afterIndex - 1);
    }
    // A day bar's time is the day's open, after a point earlier on that day.
    if (hasAfter && kind.period != BarPeriod::Minutes && Covers(kind, market, bars[afterIndex], time)) {
        return WithChange(bars, afterIndex);
    }
    if (noDataMode == NO_DATA_BEFORE && hasBefore) {
        return WithChange(bars, afterIndex - 1);
    }
    if (noDataMode == NO_DATA_AFTER && hasAfter) {
        return WithChange(bars, afterIndex);
    }
    // The item keeps the point's time, so a well-formed point without a bar differs from a
    // malformed one, which carries 0.
    return InvalidAt(time);
}

}  // namespace hostsim
