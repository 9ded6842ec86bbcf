#pragma once
// Attributes and times of a zip entry, from its central-directory fields and its local extra field.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "tarvik/core/ZipTypes.h"

// Windows attribute bits from the host system (high byte of version-made-by) and the external attributes.
uint32_t ZipEntryAttributes(uint32_t hostSystem, uint32_t externalAttributes);

// A DOS date and time (date in the high 16 bits) taken as local time, as a UTC FILETIME.
uint64_t DosDateTimeToUtcFileTime(uint32_t dosDateTime);

// A Unix time as a FILETIME, and back (seconds and nanoseconds).
uint64_t UnixTimeToFileTime(int64_t unixTime);
timespec FileTimeToTimespec(uint64_t fileTime);

// Applies the first "UT" (extended timestamp) block of a local extra field to the entry's times.
void ApplyExtendedTimestamp(const unsigned char* extra, size_t length, ZipEntryInfo& info);
