#pragma once
// The simulated host's reference data, read from the market and drawn from the universe's seed: trading
// days of a market, stock lists, listing dates, the ex-right event of each stock and the suspension days of
// some stocks. It holds nothing that changes; any thread (the market guards its own state).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/market/SimMarket.h"

namespace hostsim {

class ReferenceData {
public:
    static constexpr int kCalendarFirstDay = 16801;  // 2016-01-01: the host knows no trading day before it
    static constexpr int kSuspendedOneIn = 3;        // about one stock in three was suspended once
    static constexpr int kMaxSuspendedDays = 5;
    // Suspensions lie within this many trading days before the oldest day bar, so no bar contradicts them.
    static constexpr int kSuspensionWindowDays = 60;

    explicit ReferenceData(const SimMarket& market) : m_market(market) {}

    // Trading days as yyyymmdd, oldest first, from kCalendarFirstDay to the market's current day; a text
    // (date, or date and time, whose date counts) narrows it, a null text leaves that end open. Empty for a
    // market the host does not have or a malformed text.
    std::vector<int> TradeDates(int market, const std::wstring* start, const std::wstring* end) const;
    // The universe's stocks of that market and security type, in universe order.
    std::vector<const SimStock*> StockList(int market, int stockType) const;
    // "YYYY-MM-DD", or empty for a stock the universe does not have.
    std::wstring ListTimeOf(INT64 stockId) const;
    // The trading day (days since 1970-01-01) the stock was listed on; snapshots and batch basics give it
    // too.
    static int ListingDayOf(std::uint64_t seed, INT64 stockId);
    // Every stock of the universe had one.
    std::optional<ExRightRecord> ExRightOf(INT64 stockId) const { return m_market.ExRightOf(stockId); }
    // Every suspension day of the stock, oldest first (empty for most stocks).
    std::vector<int> SuspensionDaysOf(INT64 stockId) const;
    // Those within the texts' dates (null: open end); nothing for an unknown stock or a malformed text.
    std::optional<std::vector<int>> SuspensionDays(INT64 stockId, const std::wstring* start,
                                                   const std::wstring* end) const;

private:
    const SimMarket& m_market;
};

}  // namespace hostsim
