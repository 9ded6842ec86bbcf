#pragma once
// Handle-based reading of zip archives: open, entry information by index (-1: the entry count comes
// back in the index field), extraction of one entry into a file, close.

#include <cstdint>
#include <memory>
#include <string>

#include "tarvik/core/ZipArchiveReader.h"
#include "tarvik/core/ZipTypes.h"

inline constexpr int32_t kZipArchiveHandleKind = 1;

struct ZipArchiveHandle {
    int32_t kind = kZipArchiveHandleKind;
    std::unique_ptr<CZipArchiveReader> reader;
};

// Null when the file cannot be opened or is not a zip archive.
ZipArchiveHandle* OpenZipArchive(const std::wstring& path);
ZipResult GetZipEntry(ZipArchiveHandle* handle, int index, ZipEntryInfo* out);
// A relative target is placed below the folder that was current when the archive was opened. The final
// path must lie inside its folder; a failed extraction leaves no target file behind.
ZipResult ExtractZipEntry(ZipArchiveHandle* handle, int index, const std::wstring& target);
// The same, but an entry that inflates to more than maxBytes fails with ZIP_ERR_TOO_LARGE as soon as it
// passes them, whatever sizes its headers declare.
ZipResult ExtractZipEntryBounded(ZipArchiveHandle* handle, int index, const std::wstring& target,
                                 int64_t maxBytes);
// Frees the handle.
ZipResult CloseZipArchive(ZipArchiveHandle* handle);

// Creates base (one level) when given, then every folder of relative below it ("/" separated, UTF-8).
// Existing folders are left alone; failures show when the file inside is created.
void CreateDirectoryTree(const char* base, const std::string& relative);
