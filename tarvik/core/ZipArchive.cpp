/*
 * Puts a plain handle interface over an archive reader. A handle is allocated only once its reader
 * has opened the file, and it owns that reader until CloseZipArchive deletes both. The calls
 * taking a handle pass CheckHandle before they touch the reader. CreateDirectoryTree stands apart
 * from handles and serves the reader when it extracts.
 */
#include "tarvik/core/ZipArchive.h"

#include <sys/stat.h>

namespace {

ZipResult CheckHandle(const ZipArchiveHandle* handle) {
    if (!handle) return ZIP_ERR_ARGUMENT;
    if (handle->kind != kZipArchiveHandleKind || !handle->reader) return ZIP_ERR_HANDLE_KIND;
    return ZIP_OK;
}

void MakeFolder(const std::string& path) {
    struct stat info {};
    if (!path.empty() && stat(path.c_str(), &info) != 0) mkdir(path.c_str(), 0755);
}

}  // namespace

ZipArchiveHandle* OpenZipArchive(const std::wstring& path) {
    auto reader = std::make_unique<CZipArchiveReader>();
    if (reader->Open(path) != ZIP_OK) return nullptr;
    auto* handle = new ZipArchiveHandle;
    handle->reader = std::move(reader);
    return handle;
}

ZipResult GetZipEntry(ZipArchiveHandle* handle, int index, ZipEntryInfo* out) {
    if (!out) return ZIP_ERR_ARGUMENT;
    // Reset before the handle check, so a failed call still leaves an empty name and a count of 0.
    out->index = 0;
    out->name[0] = L'\0';
    out->uncompressedSize = 0;
    const ZipResult checked = CheckHandle(handle);
    return checked != ZIP_OK ? checked : handle->reader->GetEntry(index, out);
}

ZipResult ExtractZipEntry(ZipArchiveHandle* handle, int index, const std::wstring& target) {
    return ExtractZipEntryBounded(handle, index, target, CZipArchiveReader::kUnbounded);
}

ZipResult ExtractZipEntryBounded(ZipArchiveHandle* handle, int index, const std::wstring& target,
                                 int64_t maxBytes) {
    const ZipResult checked = CheckHandle(handle);
    return checked != ZIP_OK ? checked : handle->reader->ExtractEntry(index, target, maxBytes);
}

ZipResult CloseZipArchive(ZipArchiveHandle* handle) {
    const ZipResult checked = CheckHandle(handle);
    if (checked != ZIP_OK) return checked;
    const ZipResult closed = handle->reader->Close();
    delete handle;
    return closed;
}

void CreateDirectoryTree(const char* base, const std::string& relative) {
    const std::string prefix = base ? base : "";
    if (base) MakeFolder(prefix);
    if (relative.empty()) return;
    const size_t last = relative.find_last_of('/');
    // Parents come first, since mkdir makes one level. With base "/r/" and relative "a/b" this
    // makes "/r/", "/r/a", then "/r/a/b"; base must end with "/" because the two are simply
    // joined.
    if (last != std::string::npos) CreateDirectoryTree(base, relative.substr(0, last));
    MakeFolder(prefix + relative);
}
