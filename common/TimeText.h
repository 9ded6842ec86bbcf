#pragma once
// Date-time texts of the API: "YYYY-MM-DD hh:mm:ss".
#include <string>

// The instant seconds + offsetHours * 3600, broken down in UTC. Instants before 1970 are written as the
// proleptic calendar gives them (for example "1969-12-31 23:00:00").
std::string& FormatUtcTimeText(std::string& out, int seconds, int offsetHours);

std::string& FormatDateTimeText(std::string& out, int year, int month, int day, int hour, int minute,
                                int second);

// -4 inside US Eastern daylight-saving time of 1986-2050 (both ends included), else -5.
int GetUSEasternOffset(int unixTime);

// Market-local time: US (2) Eastern time, markets 1 and 3-6 UTC+8, any other market UTC.
std::string& FormatMarketTime(std::string& out, int unixTime, int market);
