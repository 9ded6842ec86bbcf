#pragma once
// The time and date ranges of the broker's order and deal queries, read from the texts the plug-in passes
// on unchecked. Times are market-local; the bounds are seconds since 1970, both included.
#include <cstdint>
#include <string>

#include "hostsim/broker/BrokerRecords.h"

namespace hostsim {

struct TimeRange {
    std::int64_t from = INT64_MIN;
    std::int64_t to = INT64_MAX;

    bool Contains(std::int64_t time) const { return time >= from && time <= to; }
};

// "hh:mm:ss" (of the market day today) or "YYYY-MM-DD hh:mm:ss"; an empty text or one of neither form
// leaves that end open.
TimeRange TimeRangeOf(TradeMarket market, std::int64_t today, const std::wstring& start,
                      const std::wstring& end);

// "YYYY-MM-DD" to "YYYY-MM-DD", whole days; an empty text leaves that end open. False when a text is neither
// empty nor a date.
bool DateRangeOf(TradeMarket market, const std::wstring& start, const std::wstring& end, TimeRange& range);

}  // namespace hostsim
