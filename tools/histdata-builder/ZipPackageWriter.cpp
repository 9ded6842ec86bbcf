#include "tools/histdata-builder/ZipPackageWriter.h"

#include <minizip/zip.h>

namespace histbuild {

namespace {

bool AddEntry(zipFile zip, const ZipEntrySpec& entry) {
    zip_fileinfo info = {};
    info.dosDate = 0x58210000;  // a fixed date keeps the archives byte-identical between runs
    const int method = entry.deflate ? Z_DEFLATED : 0;
    const int level = entry.deflate ? Z_DEFAULT_COMPRESSION : 0;
    if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                              0) != ZIP_OK)
        return false;
    bool written =
        entry.content.empty() ||
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

bool WriteZipPackage(const std::string& zipPath, const std::vector<ZipEntrySpec>& entries) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const ZipEntrySpec& entry : entries) ok = ok && AddEntry(zip, entry);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace histbuild
