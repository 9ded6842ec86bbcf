/*
 * Turns the raw attribute and time fields of a zip entry into Windows attribute bits and FILETIME
 * values. Times pass through Unix time on the way, from DOS fields via mktime or from an extended
 * timestamp block directly. FileTimeToTimespec goes the other way when an extracted file gets its
 * times.
 */
#include "tarvik/core/ZipEntryMeta.h"

#include <ctime>

namespace {

constexpr int64_t kFileTimeEpochOffset = 11644473600LL;  // seconds from 1601-01-01 to 1970-01-01
constexpr int64_t kFileTimeUnitsPerSecond = 10000000LL;
constexpr uint16_t kExtendedTimestampId = 0x5455;  // "UT"

bool IsWindowsHost(uint32_t host) {
    return host == 0 || host == 7 || host == 11 || host == 14;
}

uint32_t Bit(uint32_t value, int bit) {
    return (value >> bit) & 1u;
}

uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Assembled unsigned so that the top byte can be shifted without signed overflow; the signed
// result allows times before 1970.
int32_t ReadLe32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The times of a "UT" block: flags, then as far as present last write (bit 0), access (bit 1), creation (bit
// 2).
void ApplyTimestampBlock(const unsigned char* data, size_t size, ZipEntryInfo& info) {
    if (size < 1) return;
    const unsigned char flags = data[0];
    uint64_t* targets[] = {&info.lastWriteTime, &info.lastAccessTime, &info.creationTime};
    size_t offset = 1;
    for (int bit = 0; bit < 3; ++bit) {
        if (!(flags & (1u << bit))) continue;
        // A block cut short applies what fits: flags 3 with a size of 5 sets the last write time
        // and leaves the access time alone.
        if (offset + 4 > size) return;
        *targets[bit] = UnixTimeToFileTime(ReadLe32(data + offset));
        offset += 4;
    }
}

}  // namespace

uint32_t ZipEntryAttributes(uint32_t hostSystem, uint32_t externalAttributes) {
    bool readOnly = false, hidden = false, system = false, directory = false, archive = false;
    if (IsWindowsHost(hostSystem)) {
        readOnly = Bit(externalAttributes, 0);
        hidden = Bit(externalAttributes, 1);
        system = Bit(externalAttributes, 2);
        directory = Bit(externalAttributes, 4);
        archive = Bit(externalAttributes, 5);
    } else {
        // The high 16 bits hold a Unix mode: bit 30 is its directory bit, bit 23 the owner's write
        // permission. Mode 0100644 has only the latter set, so the result is just
        // ZIP_ATTR_ARCHIVE.
        directory = Bit(externalAttributes, 30);
        readOnly = !Bit(externalAttributes, 23);
        archive = true;
    }
    uint32_t attributes = directory ? ZIP_ATTR_DIRECTORY : 0;
    attributes |= archive ? ZIP_ATTR_ARCHIVE : 0;
    attributes |= hidden ? ZIP_ATTR_HIDDEN : 0;
    attributes |= readOnly ? ZIP_ATTR_READONLY : 0;
    attributes |= system ? ZIP_ATTR_SYSTEM : 0;
    return attributes;
}

uint64_t DosDateTimeToUtcFileTime(uint32_t dosDateTime) {
    std::tm local{};
    // DOS years count from 1980 and tm_year from 1900, so a field of 45 becomes 125.
    local.tm_year = static_cast<int>((dosDateTime >> 25) & 0x7f) + 80;
    local.tm_mon = static_cast<int>((dosDateTime >> 21) & 0x0f) - 1;
    local.tm_mday = static_cast<int>((dosDateTime >> 16) & 0x1f);
    local.tm_hour = static_cast<int>((dosDateTime >> 11) & 0x1f);
    local.tm_min = static_cast<int>((dosDateTime >> 5) & 0x3f);
    // Seconds are stored halved: 29 stands for 58.
    local.tm_sec = static_cast<int>(dosDateTime & 0x1f) * 2;
    // Lets mktime decide on daylight saving; the result depends on the time zone of the process.
    local.tm_isdst = -1;
    const std::time_t utc = std::mktime(&local);
    return UnixTimeToFileTime(static_cast<int64_t>(utc));
}

uint64_t UnixTimeToFileTime(int64_t unixTime) {
    return static_cast<uint64_t>((unixTime + kFileTimeEpochOffset) * kFileTimeUnitsPerSecond);
}

timespec FileTimeToTimespec(uint64_t fileTime) {
    // Signed, so that a time before 1970 gives negative seconds while the nanoseconds stay at 0 or
    // above.
    const auto units = static_cast<int64_t>(fileTime);
    timespec time{};
    time.tv_sec = static_cast<time_t>(units / kFileTimeUnitsPerSecond - kFileTimeEpochOffset);
    time.tv_nsec = static_cast<long>((units % kFileTimeUnitsPerSecond) * 100);
    return time;
}

void ApplyExtendedTimestamp(const unsigned char* extra, size_t length, ZipEntryInfo& info) {
    if (!extra || length <= 4) return;
    size_t offset = 0;
    // A block header and at least one byte of data must lie inside the field.
    while (offset + 4 < length) {
        const uint16_t id = ReadLe16(extra + offset);
        const size_t size = ReadLe16(extra + offset + 2);
        const unsigned char* data = extra + offset + 4;
        const size_t inField = length - (offset + 4);
        if (id == kExtendedTimestampId) {
            // The declared size may run past the field, so it is cut to the bytes that are really
            // there.
            ApplyTimestampBlock(data, size < inField ? size : inField, info);
            return;
        }
        offset += 4 + size;
    }
}
