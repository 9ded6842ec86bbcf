/*
 * Reads a date, with or without a time, into a calendar day and a second of that day, then turns
 * it into a market's time as the start or end of a range. Text of another shape or with an
 * impossible value gives nothing.
 */
#include "hostsim/market/DateText.h"

#include "hostsim/market/TradingCalendar.h"

namespace hostsim {

namespace {

constexpr std::size_t kDateLength = 10;      // YYYY-MM-DD
constexpr std::size_t kDateTimeLength = 19;  // YYYY-MM-DD hh:mm:ss
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2037;
constexpr int kSecondsPerDay = 86400;

// The value of the digits at [from, from + count), or -1 when one of them is not a digit.
int DigitsAt(std::wstring_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            return -1;
        }
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

}  // namespace

std::optional<LocalDateTime> ParseLocalDateTime(std::wstring_view text) {
    // Only these two lengths pass, which keeps the fixed positions read below inside the text.
    if (text.size() != kDateLength && text.size() != kDateTimeLength) {
        return std::nullopt;
    }
    const int year = DigitsAt(text, 0, 4);
    const int month = DigitsAt(text, 5, 2);
    const int dayOfMonth = DigitsAt(text, 8, 2);
    // A part with a non-digit is -1 and fails the same range checks.
    if (text[4] != L'-' || text[7] != L'-' || year < kFirstYear || year > kLastYear || month < 1 ||
        month > 12 || dayOfMonth < 1) {
        return std::nullopt;
    }
    LocalDateTime at;
    // No upper limit for the day was checked above, so the day is turned back into a number,
    // 20260305 for 2026-03-05, and must equal what was read.
    at.day = TradingCalendar::DayOf(year, month, dayOfMonth);
    // 2026-02-30 would land in March.
    if (TradingCalendar::DateNumberOf(at.day) != year * 10000 + month * 100 + dayOfMonth) {
        return std::nullopt;
    }
    if (text.size() == kDateLength) {
        return at;
    }
    const int hour = DigitsAt(text, 11, 2);
    const int minute = DigitsAt(text, 14, 2);
    const int second = DigitsAt(text, 17, 2);
    if (text[10] != L' ' || text[13] != L':' || text[16] != L':' || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    // 09:30:00 becomes 34200.
    at.secondOfDay = hour * 3600 + minute * 60 + second;
    at.hasTime = true;
    return at;
}

std::int32_t RangeStartTime(int market, const LocalDateTime& at) {
    return TradingCalendar::LocalTime(market, at.day, at.hasTime ? at.secondOfDay : 0);
}

// A date alone ends at second 86399, which is 23:59:59, so a range from a date to the same date
// covers the whole day.
std::int32_t RangeEndTime(int market, const LocalDateTime& at) {
    return TradingCalendar::LocalTime(market, at.day, at.hasTime ? at.secondOfDay : kSecondsPerDay - 1);
}

}  // namespace hostsim
