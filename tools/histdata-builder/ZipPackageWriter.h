#pragma once
// Writes a zip archive of named entries with minizip (deflate or stored).

#include <string>
#include <vector>

namespace histbuild {

struct ZipEntrySpec {
    std::string name;
    std::string content;
    bool deflate = true;
};

// False when the archive or one of its entries cannot be written.
bool WriteZipPackage(const std::string& zipPath, const std::vector<ZipEntrySpec>& entries);

}  // namespace histbuild
