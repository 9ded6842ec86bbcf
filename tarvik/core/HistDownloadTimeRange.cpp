/*
 * Compares the clock with the configured window as hour x 100 + minute numbers.
 */
#include "tarvik/core/HistDownloadTimeRange.h"

#include "tarvik/core/HistSettings.h"

bool IsInDownloadTimeRange(const platform::LocalTime& now) {
    if (!IsDownloadHistEnabled()) return false;
    int hour = 0;
    int minute = 0;
    GetDownloadHistTimeStart(hour, minute);
    const int start = hour * 100 + minute;
    GetDownloadHistTimeEnd(hour, minute);
    const int end = hour * 100 + minute;
    const int current = now.wHour * 100 + now.wMinute;
    // With 22:30 to 06:15, 2350 passes the first test, 600 the second and 1200 neither.
    if (end < start) return current >= start || current <= end;
    return start <= current && current <= end;
}

bool IsInDownloadTimeRange() {
    return IsInDownloadTimeRange(platform::GetLocalTime());
}
