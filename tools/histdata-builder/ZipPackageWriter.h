#pragma once
// Writes a zip archive of named entries with minizip (deflate or stored).

#include <cstdint>
#include <string>
#include <vector>

namespace histbuild {

struct ZipEntrySpec {
    std::string name;
    std::string content;
    bool deflate = true;
    // Zero bytes after content (deflated entries only). They are written as one compressed piece
    // repeated, so an entry that expands to gigabytes costs neither a buffer of its size nor the time to
    // compress it.
    uint64_t zeroTail = 0;
};

// False when the archive or one of its entries cannot be written.
bool WriteZipPackage(const std::string& zipPath, const std::vector<ZipEntrySpec>& entries);

}  // namespace histbuild
