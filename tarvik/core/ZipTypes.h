#pragma once
// Records and result codes of the zip archive layer.

#include <cstdint>

using ZipResult = int32_t;

inline constexpr ZipResult ZIP_OK = 0;
inline constexpr ZipResult ZIP_ERR_OPEN = 0x200;   // archive not openable or not a zip; target not creatable
inline constexpr ZipResult ZIP_ERR_WRITE = 0x400;  // writing the target file failed
inline constexpr ZipResult ZIP_ERR_LOCAL_HEADER = 0x700;  // the entry's local header does not match
inline constexpr ZipResult ZIP_ERR_LOCAL_EXTRA = 0x800;   // the entry's local extra field cannot be read
inline constexpr ZipResult ZIP_ERR_PASSWORD = 0x1000;     // encrypted entry (no password is given)
inline constexpr ZipResult ZIP_ERR_ARGUMENT =
    0x10000;  // no handle, no out record, index out of range, bad target
inline constexpr ZipResult ZIP_ERR_HANDLE_KIND = 0x80000;  // not an archive handle
inline constexpr ZipResult ZIP_ERR_ALREADY_OPEN = 0x1000000;
inline constexpr ZipResult ZIP_ERR_DATA = 0x5000000;       // decompression failed, data short or damaged
inline constexpr ZipResult ZIP_ERR_TOO_LARGE = 0x6000000;  // the entry inflates past the bound it was given

// Windows file-attribute bits of an entry.
inline constexpr uint32_t ZIP_ATTR_READONLY = 0x1;
inline constexpr uint32_t ZIP_ATTR_HIDDEN = 0x2;
inline constexpr uint32_t ZIP_ATTR_SYSTEM = 0x4;
inline constexpr uint32_t ZIP_ATTR_DIRECTORY = 0x10;
inline constexpr uint32_t ZIP_ATTR_ARCHIVE = 0x20;

inline constexpr int kZipNameChars = 259;

// Times are Windows FILETIME values in UTC: 100 ns units since 1601-01-01.
struct ZipEntryInfo {
    int32_t index = 0;
    wchar_t name[kZipNameChars + 1] = {};  // cleaned: relative, "/" separated, never climbing
    uint32_t attributes = 0;
    uint64_t lastAccessTime = 0;
    uint64_t creationTime = 0;
    uint64_t lastWriteTime = 0;
    int32_t compressedSize = 0;
    int32_t uncompressedSize = 0;
};
