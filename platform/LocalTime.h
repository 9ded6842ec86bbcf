#pragma once
// The wall-clock time in the local time zone, broken down like the Windows SYSTEMTIME.
#include <cstdint>

namespace platform {

struct LocalTime {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;      // 1-12
    std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
    std::uint16_t wDay = 0;        // 1-31
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

LocalTime GetLocalTime();

}  // namespace platform
