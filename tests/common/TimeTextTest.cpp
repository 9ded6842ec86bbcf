#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "common/TimeText.h"

namespace {

// Unix time of a UTC calendar instant.
long long UtcInstant(int year, int month, int day, int hour) {
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    return static_cast<long long>(timegm(&parts));
}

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

int DaysInMonth(int year, int month) {
    return static_cast<int>((UtcInstant(year, month + 1, 1, 0) - UtcInstant(year, month, 1, 0)) / 86400);
}

// Day of the n-th Sunday of the month; n = 0 for the last one.
int NthSunday(int year, int month, int n) {
    int first = 1 + (7 - WeekdayOf(year, month, 1)) % 7;
    if (n > 0) return first + 7 * (n - 1);
    int last = first;
    while (last + 7 <= DaysInMonth(year, month)) last += 7;
    return last;
}

struct DaylightInterval {
    long long start;
    long long end;
};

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
            if (p.time > INT_MAX) continue;  // the API's times are 32-bit
            EXPECT_EQ(GetUSEasternOffset(static_cast<int>(p.time)), p.offset) << p.time;
        }
    }
}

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
    EXPECT_EQ(GetUSEasternOffset(static_cast<int>(UtcInstant(2006, 3, 20, 12))), -5);
    EXPECT_EQ(GetUSEasternOffset(static_cast<int>(UtcInstant(2007, 3, 20, 12))), -4);
}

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
    EXPECT_EQ(FormatUtcTimeText(out, INT_MAX, 8), "2038-01-19 11:14:07");
    EXPECT_EQ(FormatUtcTimeText(out, 951782400, 0), "2000-02-29 00:00:00");
    EXPECT_EQ(FormatDateTimeText(out, 2024, 1, 2, 3, 4, 5), "2024-01-02 03:04:05");
    EXPECT_EQ(FormatDateTimeText(out, 12345, 12, 31, 23, 59, 60), "12345-12-31 23:59:60");
}

}  // namespace
