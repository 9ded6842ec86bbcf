/*
 * Turns query texts into bounds in seconds by reading digits at fixed positions and adding them to
 * the market day's start. TimeRangeOf is lenient and leaves an end open when its text cannot be
 * read, while DateRangeOf reports such a text with false. The digit, date and time readers do not
 * check the text's length, so their callers compare it with the expected form first.
 */
#include "hostsim/broker/QueryRange.h"

#include <chrono>
#include <optional>

#include "hostsim/broker/AccountSeed.h"

namespace hostsim {

namespace {

constexpr std::size_t kDateLength = 10;      // YYYY-MM-DD
constexpr std::size_t kTimeLength = 8;       // hh:mm:ss
constexpr std::size_t kDateTimeLength = 19;  // YYYY-MM-DD hh:mm:ss

// The number of count digits at text[at], or nothing when one of them is not a digit.
std::optional<int> DigitsAt(const std::wstring& text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

// Days since 1970-01-01 of the date at text[at].
std::optional<std::int64_t> DateAt(const std::wstring& text, std::size_t at) {
    if (text[at + 4] != L'-' || text[at + 7] != L'-') {
        return std::nullopt;
    }
    std::optional<int> year = DigitsAt(text, at, 4);
    std::optional<int> month = DigitsAt(text, at + 5, 2);
    std::optional<int> day = DigitsAt(text, at + 8, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year{*year},
                                     std::chrono::month{static_cast<unsigned>(*month)},
                                     std::chrono::day{static_cast<unsigned>(*day)}};
    // The digits alone do not make a date: this turns away month 13 or 2023-02-29.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

// Seconds after midnight of the time at text[at].
std::optional<std::int64_t> TimeAt(const std::wstring& text, std::size_t at) {
    if (text[at + 2] != L':' || text[at + 5] != L':') {
        return std::nullopt;
    }
    std::optional<int> hour = DigitsAt(text, at, 2);
    std::optional<int> minute = DigitsAt(text, at + 3, 2);
    std::optional<int> second = DigitsAt(text, at + 6, 2);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // 09:30:00 gives 9 × 3600 + 30 × 60 = 34200.
    return *hour * 3600 + *minute * 60 + *second;
}

std::optional<std::int64_t> TimeOf(TradeMarket market, std::int64_t today, const std::wstring& text) {
    // Preset to today, so the short form has to supply only the time. A text of another length
    // leaves seconds empty and so yields nothing.
    std::optional<std::int64_t> day = today;
    std::optional<std::int64_t> seconds;
    if (text.size() == kTimeLength) {
        seconds = TimeAt(text, 0);
    } else if (text.size() == kDateTimeLength && text[kDateLength] == L' ') {
        day = DateAt(text, 0);
        seconds = TimeAt(text, kDateLength + 1);
    }
    if (!day || !seconds) {
        return std::nullopt;
    }
    return MarketDayStart(market, *day) + *seconds;
}

}  // namespace

TimeRange TimeRangeOf(TradeMarket market, std::int64_t today, const std::wstring& start,
                      const std::wstring& end) {
    TimeRange range;
    if (std::optional<std::int64_t> from = TimeOf(market, today, start)) {
        range.from = *from;
    }
    if (std::optional<std::int64_t> to = TimeOf(market, today, end)) {
        range.to = *to;
    }
    return range;
}

bool DateRangeOf(TradeMarket market, const std::wstring& start, const std::wstring& end, TimeRange& range) {
    // Both ends start open, so nothing the caller left in range survives. When the end text is
    // bad, from may already be set, so range counts only after a true return.
    range = TimeRange{};
    if (!start.empty()) {
        std::optional<std::int64_t> day = start.size() == kDateLength ? DateAt(start, 0) : std::nullopt;
        if (!day) {
            return false;
        }
        range.from = MarketDayStart(market, *day);
    }
    if (!end.empty()) {
        std::optional<std::int64_t> day = end.size() == kDateLength ? DateAt(end, 0) : std::nullopt;
        if (!day) {
            return false;
        }
        // The bound is included, so the last second of the end day is the next day's start less
        // one.
        range.to = MarketDayStart(market, *day + 1) - 1;
    }
    return true;
}

}  // namespace hostsim
