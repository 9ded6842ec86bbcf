/*
 * Checks time formatting and the US Eastern offset against two independent references. The
 * expected daylight intervals are worked out from the calendar by the helpers below, which find
 * the n-th or last Sunday of a month and turn it into a UTC instant. The expected texts come from
 * gmtime_r and snprintf, or are written out by hand. Table tests cover the edges of the 32-bit
 * range, leap days and odd field widths, and one walk samples the whole range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/TimeText.h"

namespace {

// Unix time of a UTC calendar instant.
long long UtcInstant(int year, int month, int day, int hour) {
    // timegm reads the fields as UTC, so the time zone of the machine has no effect. It also
    // normalizes fields out of range, which DaysInMonth needs when it passes month 13.
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    return static_cast<long long>(timegm(&parts));
}

// Converts the date to an instant and back so that gmtime_r fills in tm_wday, where Sunday is 0
// and Saturday is 6.
int WeekdayOf(int year, int month, int day) {
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    time_t t = timegm(&parts);
    tm out{};
    gmtime_r(&t, &out);
    return out.tm_wday;
}

// Subtracts the first of this month from the first of the next, in days of 86400 seconds. For
// December the next month is 13, which UtcInstant turns into January of the following year.
int DaysInMonth(int year, int month) {
    return static_cast<int>((UtcInstant(year, month + 1, 1, 0) - UtcInstant(year, month, 1, 0)) / 86400);
}

// Day of the n-th Sunday of the month; n = 0 for the last one.
int NthSunday(int year, int month, int n) {
    // The outer % 7 keeps a month that starts on a Sunday at day 1 instead of day 8. March 2007
    // starts on a Thursday (4), so the first Sunday is 1 + 3 = 4 and the second is 11.
    int first = 1 + (7 - WeekdayOf(year, month, 1)) % 7;
    if (n > 0) return first + 7 * (n - 1);
    // Steps by whole weeks while the day still exists. October 2006 starts on a Sunday: 1, 8, 15,
    // 22, 29, and 36 would pass day 31.
    int last = first;
    while (last + 7 <= DaysInMonth(year, month)) last += 7;
    return last;
}

// Both ends belong to the interval: end itself still has the offset -4, and -5 begins one second
// later.
struct DaylightInterval {
    long long start;
    long long end;
};

// The hours are UTC. Clocks change at 02:00 local time, which is 07:00 UTC in spring while the
// offset is -5, and 06:00 UTC in autumn while it is -4.
DaylightInterval RuleFor(int year) {
    if (year <= 2006) {
        return {UtcInstant(year, 4, NthSunday(year, 4, 1), 7),
                UtcInstant(year, 10, NthSunday(year, 10, 0), 6)};
    }
    return {UtcInstant(year, 3, NthSunday(year, 3, 2), 7), UtcInstant(year, 11, NthSunday(year, 11, 1), 6)};
}

TEST(TimeTextTest, DaylightSavingBoundariesOfEveryYearFollowTheRule) {
    for (int year = 1986; year <= 2050; ++year) {
        SCOPED_TRACE(year);
        DaylightInterval rule = RuleFor(year);
        // Three probes surround each boundary, so an interval shifted by one second or closed at
        // the wrong side fails. The fixed dates in January, July and December check the middle of
        // each period.
        struct Probe {
            long long time;
            int offset;
        } probes[] = {
            {rule.start - 1, -5},
            {rule.start, -4},
            {rule.start + 1, -4},
            {rule.end - 1, -4},
            {rule.end, -4},
            {rule.end + 1, -5},
            {UtcInstant(year, 1, 15, 12), -5},
            {UtcInstant(year, 7, 4, 12), -4},
            {UtcInstant(year, 12, 25, 12), -5},
        };
        for (const Probe& p : probes) {
            // Years start at 1986, so only the upper limit can be passed. Of 2038 just the January
            // probe is left, and later years have none.
            if (p.time > INT_MAX) continue;  // the API's times are 32-bit
            EXPECT_EQ(GetUSEasternOffset(static_cast<int>(p.time)), p.offset) << p.time;
        }
    }
}

// Written-out instants check the function without RuleFor, so an error shared by the helpers and
// the function would still show here. Times before the first daylight period, negative ones
// included, give -5.
TEST(TimeTextTest, KnownBoundaryInstantsAndTheEndsOfTheTable) {
    struct Case {
        int time;
        int offset;
    } cases[] = {
        {1173596399, -5},                                                // 2007-03-11 06:59:59 UTC
        {1173596400, -4},                                                // 07:00:00
        {1194156000, -4},                                                // 2007-11-04 06:00:00
        {1194156001, -5},                                                // 06:00:01
        {513154800, -4},                                                 // 1986-04-06 07:00:00
        {530690400, -4},                                                 // 1986-10-26 06:00:00
        {0, -5},          {-1000000, -5}, {INT_MIN, -5}, {INT_MAX, -5},  // 2038-01-19, winter
    };
    for (const Case& c : cases) EXPECT_EQ(GetUSEasternOffset(c.time), c.offset) << c.time;
}

TEST(TimeTextTest, RuleChangedIn2007) {
    // 2006 started on the first Sunday of April, 2007 on the second Sunday of March.
    EXPECT_EQ(RuleFor(2006).start, UtcInstant(2006, 4, 2, 7));
    EXPECT_EQ(RuleFor(2006).end, UtcInstant(2006, 10, 29, 6));
    // March 20 tells the two rules apart: in 2006 it lies before the start on April 2, in 2007
    // after the start on March 11.
    EXPECT_EQ(GetUSEasternOffset(static_cast<int>(UtcInstant(2006, 3, 20, 12))), -5);
    EXPECT_EQ(GetUSEasternOffset(static_cast<int>(UtcInstant(2007, 3, 20, 12))), -4);
}

// Markets 1 and 3 to 6 are shown at UTC+8, market 2 at US Eastern time, and 7, 0 and -3 at plain
// UTC. For market 2 the local clock runs back at the end of daylight time: 02:00:00 is followed by
// 01:00:01.
TEST(TimeTextTest, MarketTimes) {
    struct Case {
        int time;
        int market;
        const char* text;
    } cases[] = {
        {0, 1, "1970-01-01 08:00:00"},          {0, 7, "1970-01-01 00:00:00"},
        {0, 0, "1970-01-01 00:00:00"},          {0, -3, "1970-01-01 00:00:00"},
        {1194156000, 2, "2007-11-04 02:00:00"},  // last second of daylight time
        {1194156001, 2, "2007-11-04 01:00:01"}, {1700000000, 3, "2023-11-15 06:13:20"},
        {1700000000, 4, "2023-11-15 06:13:20"}, {1700000000, 5, "2023-11-15 06:13:20"},
        {1700000000, 6, "2023-11-15 06:13:20"}, {1700000000, 2, "2023-11-14 17:13:20"},
        {0, 2, "1969-12-31 19:00:00"},  // before 1970 after the offset
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(FormatMarketTime(out, c.time, c.market), c.text) << c.time << " market " << c.market;
    }
}

TEST(TimeTextTest, UtcAndPartsTexts) {
    std::string out;
    EXPECT_EQ(FormatUtcTimeText(out, 86399, 0), "1970-01-01 23:59:59");
    // INT_MAX is 03:14:07 UTC, and eight hours more no longer fit in 32 bits, so the sum has to be
    // made in a wider type.
    EXPECT_EQ(FormatUtcTimeText(out, INT_MAX, 8), "2038-01-19 11:14:07");
    EXPECT_EQ(FormatUtcTimeText(out, 951782400, 0), "2000-02-29 00:00:00");
    EXPECT_EQ(FormatDateTimeText(out, 2024, 1, 2, 3, 4, 5), "2024-01-02 03:04:05");
    // The parts are written as given and not normalized: second 60 stays 60.
    EXPECT_EQ(FormatDateTimeText(out, 12345, 12, 31, 23, 59, 60), "12345-12-31 23:59:60");
}

// What the C library's calendar and printf make of an instant: the reference the integer formatting must
// match byte for byte.
std::string LibraryUtcText(int seconds, int offsetHours) {
    // Widening comes before the addition, since INT_MIN with the offset -5 would overflow an int.
    const time_t instant = static_cast<time_t>(static_cast<long long>(seconds) + offsetHours * 3600LL);
    tm parts{};
    gmtime_r(&instant, &parts);
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

TEST(TimeTextTest, UtcTextsMatchTheLibraryCalendarAtEdgeInstants) {
    struct Case {
        const char* name;
        int seconds;
        int offsetHours;
    } cases[] = {
        {"earliest 32-bit second, US standard offset", INT_MIN, -5},
        {"earliest 32-bit second in UTC", INT_MIN, 0},
        {"earliest 32-bit second, China offset", INT_MIN, 8},
        {"latest 32-bit second, US daylight offset", INT_MAX, -4},
        {"latest 32-bit second, China offset past 2038-01-19", INT_MAX, 8},
        {"one second before 1970", -1, 0},
        {"1970 begins", 0, 0},
        {"first day of 1970 ends", 86399, 0},
        {"1969 before 1970 after an offset", 0, -5},
        {"1901-03-01 after the skipped leap day of 1900", -2140473600, 0},
        {"1904-02-29", -2077660800, 0},
        {"1972-02-29", 68169600, 0},
        {"1972-03-01", 68256000, 0},
        {"1999-12-31 23:59:59", 946684799, 0},
        {"2000-02-29, a leap day of a century", 951782400, 0},
        {"2000-12-31, day 366", 978220800, 0},
        {"2024-02-29 at night in China", 1709222399, 8},
        {"2037-12-31 23:59:59", 2145916799, 0},
    };
    TimeTextBuffer buffer;
    for (const Case& c : cases) {
        std::string out = "old";
        const std::string expected = LibraryUtcText(c.seconds, c.offsetHours);
        EXPECT_EQ(FormatUtcTimeText(out, c.seconds, c.offsetHours), expected) << c.name;
        // The writing call is an argument, so it has finished before the string copies from the
        // buffer. Its result bounds the copy, which keeps remains of an earlier case out.
        EXPECT_EQ(std::string(buffer, WriteUtcTimeText(buffer, c.seconds, c.offsetHours)), expected)
            << c.name;
    }
}

// A step prime to the day and the hour, so the walk meets every time of day and every day of the month.
TEST(TimeTextTest, UtcTextsMatchTheLibraryCalendarAcrossTheWhole32BitRange) {
    // The step is 483059 seconds, about 5.6 days, which gives some 8,900 instants.
    constexpr long long kStep = 7919LL * 61;
    int mismatches = 0;
    // The counter is a long long so that the last step can pass INT_MAX without overflow. The
    // limit is tested once per instant, so up to seven failures can be printed: four, then three
    // more.
    for (long long seconds = INT_MIN; seconds <= INT_MAX && mismatches < 5; seconds += kStep) {
        for (const int offsetHours : {-5, 0, 8}) {
            std::string out;
            const int at = static_cast<int>(seconds);
            if (FormatUtcTimeText(out, at, offsetHours) != LibraryUtcText(at, offsetHours)) {
                ++mismatches;
                ADD_FAILURE() << at << " offset " << offsetHours << ": " << out << " instead of "
                              << LibraryUtcText(at, offsetHours);
            }
        }
    }
}

// Widths are minimums, not limits: 100 minutes take three digits, and -1 fills its two places with
// the sign. The years 1000 and 9999 and the value 99 mark the limits of the usual widths.
TEST(TimeTextTest, PartsOutsideTheirUsualWidthsAreWrittenAsPrintfWritesThem) {
    struct Case {
        const char* name;
        int parts[6];
        const char* text;
    } cases[] = {
        {"a three-digit year", {999, 1, 2, 3, 4, 5}, "999-01-02 03:04:05"},
        {"a five-digit year", {12345, 12, 31, 23, 59, 60}, "12345-12-31 23:59:60"},
        {"a negative year", {-1, 1, 1, 0, 0, 0}, "-1-01-01 00:00:00"},
        {"a three-digit minute", {2024, 1, 1, 0, 100, 0}, "2024-01-01 00:100:00"},
        {"a negative second", {2024, 1, 1, 0, 0, -1}, "2024-01-01 00:00:-1"},
        {"the smallest four-digit year", {1000, 1, 1, 0, 0, 0}, "1000-01-01 00:00:00"},
        {"the largest four-digit year", {9999, 99, 99, 99, 99, 99}, "9999-99-99 99:99:99"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        const int* p = c.parts;
        EXPECT_EQ(FormatDateTimeText(out, p[0], p[1], p[2], p[3], p[4], p[5]), c.text) << c.name;
    }
}

}  // namespace
