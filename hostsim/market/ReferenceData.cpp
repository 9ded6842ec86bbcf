/*
 * Answers questions about trading dates, stock lists, listing days and suspension days. Listing
 * days and past suspensions are not stored but drawn anew for each question from the universe's
 * seed and the stock's ID, so repeated questions agree. Ranges are compared as day numbers, and
 * only results for the caller turn into date numbers or text.
 */
#include "hostsim/market/ReferenceData.h"

#include <algorithm>
#include <cwchar>
#include <limits>

#include "hostsim/market/DateText.h"
#include "hostsim/market/StockSeries.h"
#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

namespace {

constexpr std::uint64_t kListingStream = 0x6C697374;  // "list"
constexpr std::uint64_t kSuspendStream = 0x73757370;  // "susp"
constexpr int kListingFirstDay = 10959;               // 2000-01-03
constexpr int kListingLastDay = 16800;                // 2015-12-31

// The defaults leave both ends open, so a null text sets no bound on its side.
struct DayRange {
    int from = std::numeric_limits<int>::min();
    int to = std::numeric_limits<int>::max();
};

// Days of the texts' dates; a time of day does not count.
std::optional<DayRange> DaysOfTexts(const std::wstring* start, const std::wstring* end) {
    DayRange range;
    if (start != nullptr) {
        std::optional<LocalDateTime> at = ParseLocalDateTime(*start);
        if (!at) {
            return std::nullopt;
        }
        range.from = at->day;
    }
    if (end != nullptr) {
        std::optional<LocalDateTime> at = ParseLocalDateTime(*end);
        if (!at) {
            return std::nullopt;
        }
        range.to = at->day;
    }
    return range;
}

// The oldest day bar of every stock: the day history reaches this far back.
int OldestDayBar() {
    int day = TradingCalendar::kFirstDay;
    for (int i = 0; i < StockSeries::kHistoryBars; ++i) {
        day = TradingCalendar::PreviousTradingDay(day);
    }
    return day;
}

int TradingDayOnOrAfter(int day) {
    return TradingCalendar::IsTradingDay(day) ? day : TradingCalendar::NextTradingDay(day);
}

}  // namespace

std::vector<int> ReferenceData::TradeDates(int market, const std::wstring* start,
                                           const std::wstring* end) const {
    std::vector<int> dates;
    const int today = m_market.TradingDayOf(market);
    std::optional<DayRange> range = DaysOfTexts(start, end);
    // A malformed text gives an empty list here, whereas SuspensionDays answers it with nothing.
    if (today == 0 || !range) {
        return dates;
    }
    const int last = std::min(today, range->to);
    // Clamping to kCalendarFirstDay and today keeps an open range finite. A start on a closed day
    // moves to the next trading day, and if that lies past the last day the list stays empty.
    for (int day = TradingDayOnOrAfter(std::max(kCalendarFirstDay, range->from)); day <= last;
         day = TradingCalendar::NextTradingDay(day)) {
        dates.push_back(TradingCalendar::DateNumberOf(day));
    }
    return dates;
}

std::vector<const SimStock*> ReferenceData::StockList(int market, int stockType) const {
    std::vector<const SimStock*> stocks;
    for (const SimStock& stock : m_market.Universe().Stocks()) {
        if (stock.market == market && stock.stockType == stockType) {
            stocks.push_back(&stock);
        }
    }
    return stocks;
}

int ReferenceData::ListingDayOf(std::uint64_t seed, INT64 stockId) {
    // Listing and suspension draws use separate stream numbers, so a change to one leaves the
    // other's results alone.
    SeededRandom random(SeededRandom::StreamSeed(seed, static_cast<std::uint64_t>(stockId), kListingStream));
    return TradingDayOnOrAfter(random.Between(kListingFirstDay, kListingLastDay));
}

std::wstring ReferenceData::ListTimeOf(INT64 stockId) const {
    if (m_market.Universe().FindById(stockId) == nullptr) {
        return {};
    }
    const int date = TradingCalendar::DateNumberOf(ListingDayOf(m_market.Universe().Seed(), stockId));
    wchar_t text[16];
    // The date number holds year, month and day as decimal digits: 20000103 splits into 2000, 1
    // and 3 and prints as 2000-01-03.
    std::swprintf(text, 16, L"%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

namespace {

// One to a few days within the window before the oldest day bar, so no bar contradicts them.
std::vector<int> DrawnSuspensionDays(SeededRandom& random) {
    std::vector<int> days;
    const int length = random.Between(1, ReferenceData::kMaxSuspendedDays);
    // The way back is at least the length, so the run ends before the oldest bar: a length of 3
    // with nothing added starts three trading days before that bar and ends one before it. The
    // start is at most kSuspensionWindowDays trading days back.
    const int back =
        length + random.Between(0, ReferenceData::kSuspensionWindowDays - ReferenceData::kMaxSuspendedDays);
    int day = OldestDayBar();
    for (int i = 0; i < back; ++i) {
        day = TradingCalendar::PreviousTradingDay(day);
    }
    for (int i = 0; i < length; ++i, day = TradingCalendar::NextTradingDay(day)) {
        days.push_back(day);
    }
    return days;
}

}  // namespace

// A stock suspended now also lists every day the market has run.
std::vector<int> ReferenceData::SuspensionDaysOf(INT64 stockId) const {
    std::vector<int> days;
    const SimStock* stock = m_market.Universe().FindById(stockId);
    if (stock == nullptr) {
        return days;
    }
    SeededRandom random(SeededRandom::StreamSeed(m_market.Universe().Seed(),
                                                 static_cast<std::uint64_t>(stockId), kSuspendStream));
    // This draw must stay ahead of those for the run, which continue on the same generator;
    // another order would change which stocks have days and which days they are.
    if (random.Below(kSuspendedOneIn) == 0) {
        days = DrawnSuspensionDays(random);
    }
    // These days are later than any drawn ones, so appending them keeps the list in rising order.
    if (stock->suspended) {
        const int today = m_market.TradingDayOf(stock->market);
        for (int day = TradingCalendar::kFirstDay; day <= today; day = TradingCalendar::NextTradingDay(day)) {
            days.push_back(day);
        }
    }
    return days;
}

std::optional<std::vector<int>> ReferenceData::SuspensionDays(INT64 stockId, const std::wstring* start,
                                                              const std::wstring* end) const {
    std::optional<DayRange> range = DaysOfTexts(start, end);
    // Nothing means an unknown stock or a malformed text; a known stock without suspensions in the
    // range gets an empty list.
    if (m_market.Universe().FindById(stockId) == nullptr || !range) {
        return std::nullopt;
    }
    std::vector<int> days = SuspensionDaysOf(stockId);
    days.erase(std::remove_if(days.begin(), days.end(),
                              [&](int day) { return day < range->from || day > range->to; }),
               days.end());
    return days;
}

}  // namespace hostsim
