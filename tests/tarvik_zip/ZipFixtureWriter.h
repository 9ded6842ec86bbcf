#pragma once
// Writes small zip archives for the tests with minizip's zip writer, entry by entry as described.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ZipFixtureEntry {
    ZipFixtureEntry(std::string entryName, std::string entryData)
        : name(std::move(entryName)), data(std::move(entryData)) {}

    std::string name;
    std::string data;
    int method = 8;           // 0 stored, 8 deflated
    uint32_t hostSystem = 0;  // high byte of version-made-by: 0 DOS, 3 Unix
    uint32_t externalAttributes = 0x20;
    uint32_t dosDateTime = 0x5825645C;  // 2024-01-05 12:34:56 (date in the high 16 bits)
    std::string localExtra;
    const char* password = nullptr;
};

// False when the archive cannot be written.
bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries);

// A DOS date and time value.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
// A "UT" extra block: flags, then the given Unix times in order.
std::string ExtendedTimestampBlock(unsigned char flags, const std::vector<int32_t>& times);
