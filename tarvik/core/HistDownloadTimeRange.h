#pragma once
// The daily window of the settings: enabled, and now (hour x 100 + minute) between start and end, both
// bounds inclusive; an end before the start crosses midnight. Reads the settings file at every call.
#include "platform/LocalTime.h"

bool IsInDownloadTimeRange(const platform::LocalTime& now);
bool IsInDownloadTimeRange();
