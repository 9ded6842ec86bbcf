#pragma once
// Date-time texts of the API: "YYYY-MM-DD hh:mm:ss". The Write forms fill a caller's buffer and return the
// length, for callers that format many texts and keep none of them (no allocation, no time-zone lookup).
// Any thread.
#include <cstddef>
#include <string>

using TimeTextBuffer = char[64];

// The instant seconds + offsetHours * 3600, broken down in UTC. Instants before 1970 are written as the
// proleptic calendar gives them (for example "1969-12-31 23:00:00").
std::string& FormatUtcTimeText(std::string& out, int seconds, int offsetHours);

std::size_t WriteUtcTimeText(TimeTextBuffer& out, int seconds, int offsetHours);

std::string& FormatDateTimeText(std::string& out, int year, int month, int day, int hour, int minute,
                                int second);
std::size_t WriteDateTimeText(TimeTextBuffer& out, int year, int month, int day, int hour, int minute,
                              int second);

// -4 inside US Eastern daylight-saving time of 1986-2050 (both ends included), else -5.
int GetUSEasternOffset(int unixTime);

// Market-local time: US (2) Eastern time, markets 1 and 3-6 UTC+8, any other market UTC.
std::string& FormatMarketTime(std::string& out, int unixTime, int market);
std::size_t WriteMarketTime(TimeTextBuffer& out, int unixTime, int market);
