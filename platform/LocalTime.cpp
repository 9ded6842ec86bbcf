/*
 * Reads the system clock once and splits it into local calendar fields, so the seconds and the
 * milliseconds belong to the same instant.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

LocalTime GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime result;
    // tm counts years from 1900 and months from 0, hence the two offsets.
    result.wYear = static_cast<std::uint16_t>(parts.tm_year + 1900);
    result.wMonth = static_cast<std::uint16_t>(parts.tm_mon + 1);
    result.wDayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    result.wDay = static_cast<std::uint16_t>(parts.tm_mday);
    result.wHour = static_cast<std::uint16_t>(parts.tm_hour);
    result.wMinute = static_cast<std::uint16_t>(parts.tm_min);
    result.wSecond = static_cast<std::uint16_t>(parts.tm_sec);
    // Whole milliseconds, rounded down: 987654321 ns gives 987.
    result.wMilliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    return result;
}

}  // namespace platform
