#pragma once
// The simulated host's history store of K-lines: the market's own bars of a stock (the bars before the first
// trading day, then those since, as SimMarket::BarsOf gives them), read by date range in pages, or at time
// points. Plain functions over a bar list, so SimMarket calls them under its lock and tests call them on a
// list of their own. Times are Unix seconds; texts are those of DateText.h.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/market/MarketRecords.h"

namespace hostsim {

// What a time point without a bar of its own gives, as this host numbers it.
enum NoDataMode : int {
    NO_DATA_EMPTY = 0,   // an invalid item
    NO_DATA_BEFORE = 1,  // the newest bar before the point
    NO_DATA_AFTER = 2,   // the oldest bar after the point
};

struct HistoryPage {
    std::vector<HistoryBar> bars;  // oldest first
    bool hasNext = false;
    std::int32_t nextTime = 0;  // time of the first bar of the next page, when hasNext
};

// Both ends included; a null text leaves its end open. Nothing when a text is malformed.
struct TimeRange {
    std::int64_t from = std::numeric_limits<std::int64_t>::min();
    std::int64_t to = std::numeric_limits<std::int64_t>::max();
};
std::optional<TimeRange> RangeOfTexts(int market, const std::wstring* start, const std::wstring* end);

// The bars within range, at most maxCount of them (maxCount 0 or less: all); the next page starts at
// nextTime. bars is oldest first.
HistoryPage PageOf(const std::vector<BarRecord>& bars, const TimeRange& range, int maxCount);

// The bar of kKLineKinds[kindIndex] that covers the time point in the market: a minute bar covers its
// minutes from its time on, a day, week or month bar its market-local day, week or month. A point without
// one gets what noDataMode says; a malformed point an invalid item with time 0.
HistoryBar BarAtPoint(const std::vector<BarRecord>& bars, int kindIndex, int market,
                      const std::wstring& point, int noDataMode);

}  // namespace hostsim
