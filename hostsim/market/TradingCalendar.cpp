/*
 * Converts between day numbers, dates, trading minutes and Unix times by arithmetic on constant
 * session tables, with no state kept between calls. Sessions are written in local minutes; a
 * conversion to Unix time subtracts the market's offset and a conversion to a local day adds it.
 * DayOf and CivilOf are inverses and carry the date and month functions. A market number outside 2
 * to 4 gets the Hong Kong session.
 */
#include "hostsim/market/TradingCalendar.h"

#include <array>

#include "common/TimeText.h"

namespace hostsim {

namespace {

struct Segment {
    int from;  // local minute of the day
    int to;    // first local minute after the segment
};

struct Session {
    std::array<Segment, 2> segments;
    int segmentCount;
};

constexpr Session kHongKong = {{{{570, 720}, {780, 960}}}, 2};
// The second segment only fills the array; the count of 1 keeps the loops away from it.
constexpr Session kUnitedStates = {{{{570, 960}, {0, 0}}}, 1};
constexpr Session kMainland = {{{{570, 690}, {780, 900}}}, 2};
constexpr int kChinaOffsetHours = 8;
constexpr int kSecondsPerDay = 86400;
// Noon Eastern is 16:00 or 17:00 UTC; a weekday is never a daylight-saving switch day there.
constexpr int kUsNoonUtcSeconds = 17 * 3600;

const Session& SessionOf(int market) {
    switch (market) {
        case 2:
            return kUnitedStates;
        case 3:
        case 4:
            return kMainland;
        default:
            return kHongKong;
    }
}

// Gives the hours to add to UTC for local time. The US offset is looked up once near noon, so one
// value serves the whole day.
int OffsetHours(int market, int day) {
    return market == 2 ? GetUSEasternOffset(day * kSecondsPerDay + kUsNoonUtcSeconds) : kChinaOffsetHours;
}

// Civil date from a day count (proleptic Gregorian calendar).
void CivilOf(int day, int& year, int& month, int& dayOfMonth) {
    // The shift moves the origin to 1 March of year 0, so a leap day falls at the end of a counted
    // year. An era is 400 years, or 146097 days. Day 0 gives era 4, year 369 of the era and day
    // 306 of that year, which comes out as 1 January 1970.
    int z = day + 719468;
    int era = (z >= 0 ? z : z - 146096) / 146097;
    int doe = z - era * 146097;
    int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int mp = (5 * doy + 2) / 153;
    dayOfMonth = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

int TradingCalendar::DayOf(int year, int month, int dayOfMonth) {
    // January and February belong to the year before, as years are counted from March here. For
    // 2026-03-02 the era is 5 and the day in it 9497, so the result is 730485 + 9497 - 719468 =
    // 20514.
    year -= month <= 2 ? 1 : 0;
    int era = (year >= 0 ? year : year - 399) / 400;
    int yoe = year - era * 400;
    int doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + dayOfMonth - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int TradingCalendar::DateNumberOf(int day) {
    int year = 0, month = 0, dayOfMonth = 0;
    CivilOf(day, year, month, dayOfMonth);
    return year * 10000 + month * 100 + dayOfMonth;
}

std::int32_t TradingCalendar::LocalTime(int market, int day, int secondOfDay) {
    return static_cast<std::int32_t>(std::int64_t{day} * kSecondsPerDay + secondOfDay -
                                     OffsetHours(market, day) * 3600);
}

int TradingCalendar::LocalDayOf(int market, std::int32_t unixTime) {
    // The UTC day is needed first to choose the offset. Division rounds toward zero, so negative
    // times are lowered beforehand: -1 falls on day -1 and not on day 0.
    const int utcDay =
        static_cast<int>((std::int64_t{unixTime} - (unixTime < 0 ? kSecondsPerDay - 1 : 0)) / kSecondsPerDay);
    std::int64_t local = std::int64_t{unixTime} + OffsetHours(market, utcDay) * 3600;
    return static_cast<int>((local - (local < 0 ? kSecondsPerDay - 1 : 0)) / kSecondsPerDay);
}

int TradingCalendar::MinutesPerDay(int market) {
    const Session& session = SessionOf(market);
    int minutes = 0;
    for (int i = 0; i < session.segmentCount; ++i) {
        minutes += session.segments[i].to - session.segments[i].from;
    }
    return minutes;
}

int TradingCalendar::AfternoonStart(int market) {
    const Session& session = SessionOf(market);
    // With a single segment this equals the whole session, which is how HasLunchBreak tells that
    // there is no break.
    return session.segments[0].to - session.segments[0].from;
}

std::int32_t TradingCalendar::MinuteTime(int market, int day, int minute) {
    const Session& session = SessionOf(market);
    int local = session.segments[0].from + minute;
    // Minutes beyond a segment carry over into the next. In Hong Kong minute 149 is 11:59, while
    // minute 150 becomes minute 0 of the second segment, 13:00. The minute is not checked against
    // the end of the session.
    for (int i = 0; i + 1 < session.segmentCount; ++i) {
        int length = session.segments[i].to - session.segments[i].from;
        if (minute < length) {
            break;
        }
        minute -= length;
        local = session.segments[i + 1].from + minute;
    }
    return static_cast<std::int32_t>(day * kSecondsPerDay + local * 60 - OffsetHours(market, day) * 3600);
}

bool TradingCalendar::IsTradingDay(int day) {
    int weekday = (day + 4) % 7;  // 0 = Sunday; 1970-01-01 was a Thursday
    return weekday != 0 && weekday != 6;
}

// The result is strictly later even when the given day is a trading day: a Friday gives the Monday
// three days on.
int TradingCalendar::NextTradingDay(int day) {
    do {
        ++day;
    } while (!IsTradingDay(day));
    return day;
}

int TradingCalendar::PreviousTradingDay(int day) {
    do {
        --day;
    } while (!IsTradingDay(day));
    return day;
}

int TradingCalendar::MonthOf(int day) {
    int year = 0, month = 0, dayOfMonth = 0;
    CivilOf(day, year, month, dayOfMonth);
    // March 2026 becomes 24314; FirstTradingDayOfMonth takes the key apart again, so the two must
    // change together.
    return year * 12 + month - 1;
}

int TradingCalendar::FirstTradingDayOfWeek(int week) {
    int day = week * 7 - 3;  // the week's Monday
    return IsTradingDay(day) ? day : NextTradingDay(day);
}

int TradingCalendar::FirstTradingDayOfMonth(int month) {
    int day = DayOf(month / 12, month % 12 + 1, 1);
    // A month that begins on a weekend starts trading on the Monday: August 2026 begins on a
    // Saturday, so its first trading day is the 3rd.
    return IsTradingDay(day) ? day : NextTradingDay(day);
}

}  // namespace hostsim
