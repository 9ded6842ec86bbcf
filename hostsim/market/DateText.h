#pragma once
// The date and time texts this host reads from requests: "YYYY-MM-DD" (a whole day) or
// "YYYY-MM-DD hh:mm:ss" (one second), both in the market's local time, years 1970 to 2037 (time values are
// 32-bit Unix seconds). Any thread.
#include <cstdint>
#include <optional>
#include <string_view>

namespace hostsim {

struct LocalDateTime {
    int day = 0;  // days since 1970-01-01
    int secondOfDay = 0;
    bool hasTime = false;
};

// Nothing for any other text (other separators, widths, signs, blanks, or a date the calendar lacks).
std::optional<LocalDateTime> ParseLocalDateTime(std::wstring_view text);

// Unix seconds of a range's ends in a market: a date alone starts at its first second and ends at its last.
std::int32_t RangeStartTime(int market, const LocalDateTime& at);
std::int32_t RangeEndTime(int market, const LocalDateTime& at);

}  // namespace hostsim
