/*
 * Builds real zip files from plain descriptions, so that tests control details such as host
 * system, attributes and extra fields. WriteZipFixture passes each entry through open, write and
 * close in minizip, and the first failure makes it skip the remaining steps. The two helpers
 * produce values for an entry's dosDateTime and localExtra fields.
 */
#include "tarvik_zip/ZipFixtureWriter.h"

#include <minizip/zip.h>
#include <zlib.h>

bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipFixtureEntry& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        // The CRC is handed over up front because minizip needs it for the header of an encrypted
        // entry. Host 3 gives a version-made-by of 0x0314.
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, entry.localExtra.data(),
                                           static_cast<uInt>(entry.localExtra.size()), nullptr, 0, nullptr,
                                           entry.method, entry.method ? Z_DEFAULT_COMPRESSION : 0, 0,
                                           -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, entry.password, crc,
                                           (entry.hostSystem << 8) | 20, 0, 0) == ZIP_OK;
        ok = ok &&
             zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // Closes the archive even after a failure, since zipClose also frees the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    // For 2024-01-05 this is (44 << 9) | (1 << 5) | 5 = 0x5825. Seconds are kept in steps of two,
    // so an odd second is rounded down.
    const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    const uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

std::string ExtendedTimestampBlock(unsigned char flags, const std::vector<int32_t>& times) {
    std::string block = "UT";
    // Counts the flags byte and four bytes per time: three times give 13.
    const size_t size = 1 + 4 * times.size();
    block += static_cast<char>(size & 0xff);
    block += static_cast<char>(size >> 8);
    block += static_cast<char>(flags);
    for (int32_t time : times) {
        const auto value = static_cast<uint32_t>(time);
        for (int shift = 0; shift < 32; shift += 8) block += static_cast<char>((value >> shift) & 0xff);
    }
    return block;
}
