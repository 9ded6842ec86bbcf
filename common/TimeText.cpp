/*
 * Turns Unix times and separate date and time fields into "YYYY-MM-DD hh:mm:ss" text. A market
 * time first gets its offset from UTC, which for US Eastern comes from a table of daylight-saving
 * changes; the shifted time is then split into days and seconds of the day, the days into a
 * calendar date, and the fields are written as digits. The Write functions fill the caller's
 * buffer and return the text's length, and the Format functions wrap them to replace a string's
 * contents. Nothing here keeps state between calls or asks the system for its time zone.
 */
#include "common/TimeText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// US Eastern daylight-saving time, 1986-2050: for each year the start and the end as Unix times, ascending.
// Up to 2006 from the first Sunday of April to the last Sunday of October, from 2007 from the second Sunday
// of March to the first Sunday of November, each change at 02:00 local time (07:00 and 06:00 UTC).
constexpr std::array<std::int64_t, 130> kUSEasternDaylight = {
    513154800,  530690400,   // 1986
    544604400,  562140000,   // 1987
    576054000,  594194400,   // 1988
    607503600,  625644000,   // 1989
    638953200,  657093600,   // 1990
    671007600,  688543200,   // 1991
    702457200,  719992800,   // 1992
    733906800,  752047200,   // 1993
    765356400,  783496800,   // 1994
    796806000,  814946400,   // 1995
    828860400,  846396000,   // 1996
    860310000,  877845600,   // 1997
    891759600,  909295200,   // 1998
    923209200,  941349600,   // 1999
    954658800,  972799200,   // 2000
    986108400,  1004248800,  // 2001
    1018162800, 1035698400,  // 2002
    1049612400, 1067148000,  // 2003
    1081062000, 1099202400,  // 2004
    1112511600, 1130652000,  // 2005
    1143961200, 1162101600,  // 2006
    1173596400, 1194156000,  // 2007
    1205046000, 1225605600,  // 2008
    1236495600, 1257055200,  // 2009
    1268550000, 1289109600,  // 2010
    1299999600, 1320559200,  // 2011
    1331449200, 1352008800,  // 2012
    1362898800, 1383458400,  // 2013
    1394348400, 1414908000,  // 2014
    1425798000, 1446357600,  // 2015
    1457852400, 1478412000,  // 2016
    1489302000, 1509861600,  // 2017
    1520751600, 1541311200,  // 2018
    1552201200, 1572760800,  // 2019
    1583650800, 1604210400,  // 2020
    1615705200, 1636264800,  // 2021
    1647154800, 1667714400,  // 2022
    1678604400, 1699164000,  // 2023
    1710054000, 1730613600,  // 2024
    1741503600, 1762063200,  // 2025
    1772953200, 1793512800,  // 2026
    1805007600, 1825567200,  // 2027
    1836457200, 1857016800,  // 2028
    1867906800, 1888466400,  // 2029
    1899356400, 1919916000,  // 2030
    1930806000, 1951365600,  // 2031
    1962860400, 1983420000,  // 2032
    1994310000, 2014869600,  // 2033
    2025759600, 2046319200,  // 2034
    2057209200, 2077768800,  // 2035
    2088658800, 2109218400,  // 2036
    2120108400, 2140668000,  // 2037
    2152162800, 2172722400,  // 2038
    2183612400, 2204172000,  // 2039
    2215062000, 2235621600,  // 2040
    2246511600, 2267071200,  // 2041
    2277961200, 2298520800,  // 2042
    2309410800, 2329970400,  // 2043
    2341465200, 2362024800,  // 2044
    2372914800, 2393474400,  // 2045
    2404364400, 2424924000,  // 2046
    2435814000, 2456373600,  // 2047
    2467263600, 2487823200,  // 2048
    2499318000, 2519877600,  // 2049
    2530767600, 2551327200,  // 2050
};

// The binary search in GetUSEasternOffset needs ascending order. A dropped entry fails here too,
// since the array would then end in a zero.
static_assert(std::is_sorted(kUSEasternDaylight.begin(), kUSEasternDaylight.end()));

constexpr int kEasternStandardHours = -5;
constexpr int kEasternDaylightHours = -4;
constexpr int kChinaHours = 8;
constexpr std::int64_t kSecondsPerDay = 86400;
// Years that "%d" writes as four digits; others go through snprintf.
constexpr int kFirstFourDigitYear = 1000;
constexpr int kLastFourDigitYear = 9999;

struct CivilDate {
    int year;
    int month;
    int day;
};

// Rounds down for a positive divisor, where plain division rounds toward zero. For -1 / 86400 the
// quotient is 0 with a remainder, so the result is -1: the second before 1970 belongs to the day
// before.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The proleptic Gregorian date of a day count from 1970-01-01, in whole 400-year eras of 146097 days
// counted from 0000-03-01, so that leap days fall at the end of each year of the era.
CivilDate CivilFromDays(std::int64_t days) {
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. Day 0 thus falls in era 4 at day
    // 135080, which gives year 369 of the era and day 306 of that year: January 1, 1970.
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = FloorDiv(shifted, 146097);
    const std::int64_t dayOfEra = shifted - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year, 0 to 399. The last term
    // matters only on the era's final day, 146096, which would otherwise come out as year 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, month lengths repeat in groups of five that total 153 days, so this integer
    // formula finds the month without a table, 0 being March.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const auto month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close a year counted from March, so they belong to the next calendar
    // year.
    const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

bool InTwoDigits(int value) {
    return value >= 0 && value <= 99;
}

// value (not negative) as exactly width digits, zero-padded.
char* PutDigits(char* at, int value, int width) {
    // Fills from the right, as the lowest digit comes off first. A value wider than width would
    // lose its leading digits, so callers check the range beforehand.
    for (int place = width - 1; place >= 0; --place) {
        at[place] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

}  // namespace

std::string& FormatUtcTimeText(std::string& out, int seconds, int offsetHours) {
    TimeTextBuffer text;
    out.assign(text, WriteUtcTimeText(text, seconds, offsetHours));
    return out;
}

std::string& FormatDateTimeText(std::string& out, int year, int month, int day, int hour, int minute,
                                int second) {
    TimeTextBuffer text;
    out.assign(text, WriteDateTimeText(text, year, month, day, hour, minute, second));
    return out;
}

std::size_t WriteUtcTimeText(TimeTextBuffer& out, int seconds, int offsetHours) {
    // Widened before adding, because a time near the int limit plus 8 hours would overflow an int.
    const std::int64_t instant = static_cast<std::int64_t>(seconds) + std::int64_t{offsetHours} * 3600;
    const std::int64_t days = FloorDiv(instant, kSecondsPerDay);
    // Within 0 to 86399 even before 1970, since days was rounded down. For 1710054000 at offset
    // -4, days is 19792 and 10800 seconds remain: 2024-03-10 03:00:00.
    const auto secondOfDay = static_cast<int>(instant - days * kSecondsPerDay);
    const CivilDate date = CivilFromDays(days);
    return WriteDateTimeText(out, date.year, date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
                             secondOfDay % 60);
}

std::size_t WriteDateTimeText(TimeTextBuffer& out, int year, int month, int day, int hour, int minute,
                              int second) {
    const bool twoDigits = InTwoDigits(month) && InTwoDigits(day) && InTwoDigits(hour) &&
                           InTwoDigits(minute) && InTwoDigits(second);
    // Only the width of the fields is tested, not whether the date exists: month 13 is written as
    // given.
    if (year < kFirstFourDigitYear || year > kLastFourDigitYear || !twoDigits) {
        const int length = std::snprintf(out, sizeof(out), "%d-%02d-%02d %02d:%02d:%02d", year, month, day,
                                         hour, minute, second);
        // snprintf returns the length it wanted, which can exceed the buffer, or a negative value
        // on failure. The clamp keeps callers from copying past the text that was stored.
        return std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof(out) - 1);
    }
    // In these ranges the digits match what the format above would give, always 19 characters
    // before the terminator.
    char* at = out;
    at = PutDigits(at, year, 4);
    *at++ = '-';
    at = PutDigits(at, month, 2);
    *at++ = '-';
    at = PutDigits(at, day, 2);
    *at++ = ' ';
    at = PutDigits(at, hour, 2);
    *at++ = ':';
    at = PutDigits(at, minute, 2);
    *at++ = ':';
    at = PutDigits(at, second, 2);
    *at = '\0';
    return static_cast<std::size_t>(at - out);
}

int GetUSEasternOffset(int unixTime) {
    std::int64_t time = unixTime;
    // Finds the first change at or after time. Even positions are starts and odd ones are ends, so
    // landing on an odd position means that daylight time has already begun.
    auto found = std::lower_bound(kUSEasternDaylight.begin(), kUSEasternDaylight.end(), time);
    if (found == kUSEasternDaylight.end()) return kEasternStandardHours;
    bool isIntervalEnd = (found - kUSEasternDaylight.begin()) % 2 == 1;
    // A time equal to a start lands on that even position, hence the second test. 1700000000 lands
    // on the 2024 start and gets -5; 1720000000 lands on the 2024 end and gets -4.
    return (isIntervalEnd || *found == time) ? kEasternDaylightHours : kEasternStandardHours;
}

std::string& FormatMarketTime(std::string& out, int unixTime, int market) {
    TimeTextBuffer text;
    out.assign(text, WriteMarketTime(text, unixTime, market));
    return out;
}

std::size_t WriteMarketTime(TimeTextBuffer& out, int unixTime, int market) {
    // Stays 0 for a market not listed below, whose time is therefore written in UTC.
    int offsetHours = 0;
    switch (market) {
        case 2:
            offsetHours = GetUSEasternOffset(unixTime);
            break;
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
            offsetHours = kChinaHours;
            break;
        default:
            break;
    }
    return WriteUtcTimeText(out, unixTime, offsetHours);
}
