#pragma once
// Trading days and minutes of the simulated exchanges: weekdays only, no holidays, in local time Hong Kong
// (market 1) 09:30-12:00 and 13:00-16:00, US (2) 09:30-16:00 Eastern, Shanghai and Shenzhen (3, 4)
// 09:30-11:30 and 13:00-15:00. Days are counted from 1970-01-01; minutes are trading minutes of the day
// from 0.
#include <cstdint>

namespace hostsim {

class TradingCalendar {
public:
    static constexpr int kFirstDay = 20514;  // 2026-03-02, a Monday: the first trading day of every market

    static int MinutesPerDay(int market);
    // The first minute after the lunch break, or MinutesPerDay for a market without one.
    static int AfternoonStart(int market);
    static bool HasLunchBreak(int market) { return AfternoonStart(market) < MinutesPerDay(market); }
    // Unix time of the start of a trading minute.
    static std::int32_t MinuteTime(int market, int day, int minute);

    static bool IsTradingDay(int day);
    static int NextTradingDay(int day);
    static int PreviousTradingDay(int day);
    // Keys that change when a new week (Monday to Sunday) or a new month begins.
    static int WeekOf(int day) { return (day + 3) / 7; }
    static int MonthOf(int day);
    static int FirstTradingDayOfWeek(int week);
    static int FirstTradingDayOfMonth(int month);
    static int DayOf(int year, int month, int dayOfMonth);
    // The date of a day as the number yyyymmdd.
    static int DateNumberOf(int day);
    // Unix time of a local time of day (seconds since local midnight) in the market.
    static std::int32_t LocalTime(int market, int day, int secondOfDay);
    // The local day on which a Unix time falls in the market.
    static int LocalDayOf(int market, std::int32_t unixTime);
};

}  // namespace hostsim
