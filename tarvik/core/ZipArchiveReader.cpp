/*
 * Walks a zip archive with minizip and unpacks single entries to disk. GetEntry moves minizip's
 * cursor to an entry, reads its central and local records and caches the outcome. ExtractEntry
 * goes through GetEntry first, so the encryption flag and times come from that cache and the
 * cursor already stands on the data to unpack. The cursor position, the cached index and the open
 * entry are shared state and must change together.
 */
#include "tarvik/core/ZipArchiveReader.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/Utf8.h"
#include "platform/FileWrite.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"
#include "tarvik/core/ZipEntryMeta.h"
#include "tarvik/core/ZipEntryName.h"

namespace {

constexpr size_t kTransferBufferSize = 16384;

unzFile Zip(void* zip) {
    return static_cast<unzFile>(zip);
}

// Sizes past the 32-bit range are capped instead of wrapping to a negative number: 5000000000
// becomes 2147483647.
int32_t ClampToInt32(uint64_t value) {
    return static_cast<int32_t>(std::min<uint64_t>(value, INT32_MAX));
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    std::string folder = getcwd(buffer, sizeof(buffer)) ? buffer : "";
    // Target paths are appended straight to this folder, so the closing "/" has to be there.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Only an end-of-central-directory record, with no entries (and perhaps its comment).
bool IsEmptyArchive(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char record[22];
    const bool read = std::fread(record, 1, sizeof(record), file) == sizeof(record);
    const bool seeked = std::fseek(file, 0, SEEK_END) == 0;
    const long size = std::ftell(file);
    std::fclose(file);
    if (!read || !seeked) return false;
    // Offsets 8 and 10 hold the entry counts and offset 20 the comment length, all little-endian.
    // With a comment of 5 bytes the file must be exactly 27 bytes long.
    const auto le16 = [&](int at) { return record[at] | (record[at + 1] << 8); };
    return std::memcmp(record, "PK\x05\x06", 4) == 0 && le16(8) == 0 && le16(10) == 0 &&
           size == 22 + le16(20);
}

void CopyName(const std::wstring& name, ZipEntryInfo& info) {
    const size_t length = std::min<size_t>(name.size(), kZipNameChars);
    std::wmemcpy(info.name, name.data(), length);
    info.name[length] = L'\0';
}

}  // namespace

CZipArchiveReader::~CZipArchiveReader() {
    Close();
}

ZipResult CZipArchiveReader::Open(const std::wstring& path) {
    // An empty archive has no minizip handle, so m_openEmpty has to count as open too.
    if (m_zip || m_openEmpty || m_openEntry >= 0) return ZIP_ERR_ALREADY_OPEN;
    m_rootFolder = CurrentFolder();
    const std::string narrow = HistPathToNarrow(path);
    unzFile zip = unzOpen64(narrow.c_str());
    if (!zip) {
        m_openEmpty = IsEmptyArchive(narrow);
        // With a count of 0, GetEntry accepts only index -1, which keeps the null m_zip from ever
        // reaching minizip.
        m_entryCount = 0;
        return m_openEmpty ? ZIP_OK : ZIP_ERR_OPEN;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return ZIP_ERR_OPEN;
    }
    m_zip = zip;
    m_entryCount = static_cast<int>(std::min<uint64_t>(global.number_entry, INT_MAX));
    m_currentEntry = -1;
    m_cachedIndex = -1;
    return ZIP_OK;
}

ZipResult CZipArchiveReader::GetEntry(int index, ZipEntryInfo* out) {
    // Index -1 passes because it asks for the entry count; on an archive of 3 entries the accepted
    // range is -1 to 2.
    if (!out || index < -1 || index >= m_entryCount) return ZIP_ERR_ARGUMENT;
    CloseOpenEntry();
    if (index != -1 && index == m_cachedIndex) {
        *out = m_cachedInfo;
        return ZIP_OK;
    }
    if (index == -1) {
        *out = ZipEntryInfo{};
        out->index = m_entryCount;
        return ZIP_OK;
    }
    // The cache is dropped before the cursor moves. If a failed step left the old index in place,
    // a later hit would pair the cached record with a cursor standing elsewhere, and extraction
    // would unpack the wrong entry.
    m_cachedIndex = -1;
    ZipResult result = StepTo(index);
    if (result == ZIP_OK) result = ReadCurrentEntry(index);
    if (result == ZIP_OK) *out = m_cachedInfo;
    return result;
}

// A damaged central directory makes a step fail; the walk then ends with an error.
ZipResult CZipArchiveReader::StepTo(int index) {
    // The cursor only moves forward. From entry 3 to 7 takes four steps, while from 7 to 3 rewinds
    // to the first entry and takes three, so reading in ascending order is the cheap way through
    // an archive.
    if (m_currentEntry < 0 || index < m_currentEntry) {
        // Marked unknown before the rewind, so that a failure here makes the next call start from
        // the first entry again.
        m_currentEntry = -1;
        if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) return ZIP_ERR_OPEN;
        m_currentEntry = 0;
    }
    while (m_currentEntry < index) {
        if (unzGoToNextFile(Zip(m_zip)) != UNZ_OK) {
            m_currentEntry = -1;
            return ZIP_ERR_OPEN;
        }
        ++m_currentEntry;
    }
    return ZIP_OK;
}

ZipResult CZipArchiveReader::ReadCurrentEntry(int index) {
    unz_file_info64 central{};
    char name[kZipNameChars + 1] = {};
    if (unzGetCurrentFileInfo64(Zip(m_zip), &central, name, kZipNameChars, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZIP_ERR_OPEN;
    // minizip adds no terminator when the name fills the buffer. A name of 12 bytes ends at
    // position 12, one of 300 bytes at 259; the limit counts UTF-8 bytes here, not characters.
    name[std::min<uLong>(central.size_filename, kZipNameChars)] = '\0';
    std::vector<unsigned char> extra;
    const ZipResult local = ReadLocalExtraField(extra);
    if (local != ZIP_OK) return local;

    ZipEntryInfo info;
    info.index = index;
    std::wstring wideName = Utf8ToWide(name);
    CopyName(CleanZipEntryName(wideName), info);
    info.attributes =
        ZipEntryAttributes((central.version >> 8) & 0xff, static_cast<uint32_t>(central.external_fa));
    const uint64_t dosTime = DosDateTimeToUtcFileTime(static_cast<uint32_t>(central.dosDate));
    // The DOS time fills all three fields as a fallback. The extended timestamp must be applied
    // afterwards, as it replaces only the times it carries.
    info.lastAccessTime = info.creationTime = info.lastWriteTime = dosTime;
    ApplyExtendedTimestamp(extra.data(), extra.size(), info);
    info.compressedSize = ClampToInt32(central.compressed_size);
    info.uncompressedSize = ClampToInt32(central.uncompressed_size);

    // The cache is filled only after every read has succeeded, so m_cachedIndex never names a
    // half-read entry.
    m_cachedInfo = info;
    m_cachedEncrypted = (central.flag & 1) != 0;
    m_cachedIndex = index;
    return ZIP_OK;
}

// Opening the entry raw checks its local header against the central directory without decompressing.
ZipResult CZipArchiveReader::ReadLocalExtraField(std::vector<unsigned char>& extra) {
    int method = 0;
    int level = 0;
    // minizip gives out the local extra field only while an entry is open. Every path after a
    // successful open must reach the close below.
    if (unzOpenCurrentFile3(Zip(m_zip), &method, &level, 1, nullptr) != UNZ_OK) return ZIP_ERR_LOCAL_HEADER;
    ZipResult result = ZIP_OK;
    // A null buffer asks for the length of the field; the second call then reads that many bytes.
    const int size = unzGetLocalExtrafield(Zip(m_zip), nullptr, 0);
    if (size < 0) {
        result = ZIP_ERR_LOCAL_EXTRA;
    } else if (size > 0) {
        extra.resize(static_cast<size_t>(size));
        if (unzGetLocalExtrafield(Zip(m_zip), extra.data(), static_cast<unsigned>(size)) != size)
            result = ZIP_ERR_LOCAL_EXTRA;
    }
    unzCloseCurrentFile(Zip(m_zip));
    return result;
}

ZipResult CZipArchiveReader::ExtractEntry(int index, const std::wstring& target, int64_t maxBytes) {
    CloseOpenEntry();
    if (index < 0 || index >= m_entryCount) return ZIP_ERR_ARGUMENT;
    ZipEntryInfo info;
    // Needed for more than the attributes: it also places the cursor and fills the cached
    // encryption flag and times that ExtractFile uses.
    const ZipResult read = GetEntry(index, &info);
    if (read != ZIP_OK) return read;
    std::string path = HistPathToNarrow(target);
    // Done before any path is split or checked, so that both steps see the same parts.
    std::replace(path.begin(), path.end(), '\\', '/');
    return (info.attributes & ZIP_ATTR_DIRECTORY) ? ExtractDirectory(path) : ExtractFile(path, maxBytes);
}

ZipResult CZipArchiveReader::ExtractDirectory(const std::string& target) {
    const bool absolute = !target.empty() && target[0] == '/';
    // Equality is allowed because an empty target names the root folder itself, which is then
    // merely created if absent.
    if (!absolute && !IsPathInsideFolder(m_rootFolder + target, m_rootFolder, true)) return ZIP_ERR_ARGUMENT;
    CreateDirectoryTree(absolute ? nullptr : m_rootFolder.c_str(), target);
    return ZIP_OK;
}

ZipResult CZipArchiveReader::ExtractFile(const std::string& target, int64_t maxBytes) {
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
    const bool absolute = !folder.empty() && folder[0] == '/';
    // An absolute target is held against its own folder part, a relative one against the root
    // folder. "/out/a/.." splits into "/out/a/" and "..", normalises to "/out/" and is refused; so
    // is "x/../../b" below "/r/", which becomes "/b".
    const std::string anchor = absolute ? folder : m_rootFolder;
    const std::string fullPath = absolute ? folder + fileName : m_rootFolder + folder + fileName;
    if (fileName.empty() || !IsPathInsideFolder(fullPath, anchor, false)) return ZIP_ERR_ARGUMENT;
    CreateDirectoryTree(absolute ? nullptr : m_rootFolder.c_str(), folder);

    const int file = open(fullPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return ZIP_ERR_OPEN;
    // The target has already been created or truncated at this point, so an encrypted entry also
    // takes the unlink below.
    ZipResult result = m_cachedEncrypted ? ZIP_ERR_PASSWORD : CopyEntryData(file, maxBytes);
    if (result == ZIP_OK) {
        // Linux keeps no creation time; access and last write are set.
        const timespec times[2] = {FileTimeToTimespec(m_cachedInfo.lastAccessTime),
                                   FileTimeToTimespec(m_cachedInfo.lastWriteTime)};
        // Set after the last write, because a later write would move the modification time again.
        futimens(file, times);
    }
    // close can report a write error that was held back until then, so its failure makes the
    // extraction fail.
    if (close(file) != 0 && result == ZIP_OK) result = ZIP_ERR_WRITE;
    if (result != ZIP_OK) unlink(fullPath.c_str());
    return result;
}

// The bytes are counted as they come out of the decompressor: the sizes in the headers are the sender's
// claim.
ZipResult CZipArchiveReader::CopyEntryData(int file, int64_t maxBytes) {
    if (unzOpenCurrentFilePassword(Zip(m_zip), m_password.empty() ? nullptr : m_password.c_str()) != UNZ_OK)
        return ZIP_ERR_LOCAL_HEADER;
    // Records that minizip has an entry open, for CloseOpenEntry.
    m_openEntry = m_currentEntry;
    if (m_buffer.empty()) m_buffer.resize(kTransferBufferSize);
    ZipResult result = ZIP_OK;
    int64_t written = 0;
    for (;;) {
        const int read =
            unzReadCurrentFile(Zip(m_zip), m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
        if (read < 0) {
            result = ZIP_ERR_DATA;
            break;
        }
        // Comparing with the remaining allowance avoids an overflow of written + read. With a
        // bound of 20000, a first block of 16384 leaves 3616, so a second full block is refused
        // before any of it is written. An entry of exactly maxBytes passes.
        if (read > maxBytes - written) {
            result = ZIP_ERR_TOO_LARGE;
            break;
        }
        written += read;
        if (read > 0 && !platform::WriteAll(file, m_buffer.data(), static_cast<size_t>(read))) {
            result = ZIP_ERR_WRITE;
            break;
        }
        // Tested before the zero-length check, so an entry without data ends here as a success and
        // leaves an empty file.
        if (unzeof(Zip(m_zip)) == 1) break;
        // No bytes and no end of entry means the data stopped short; without this exit the loop
        // would not end.
        if (read == 0) {
            result = ZIP_ERR_DATA;
            break;
        }
    }
    // Closing after the whole entry was read checks its CRC: damaged data is no success.
    const int closed = unzCloseCurrentFile(Zip(m_zip));
    m_openEntry = -1;
    if (result == ZIP_OK && closed != UNZ_OK) result = ZIP_ERR_DATA;
    return result;
}

void CZipArchiveReader::CloseOpenEntry() {
    if (m_openEntry >= 0 && m_zip) unzCloseCurrentFile(Zip(m_zip));
    m_openEntry = -1;
}

// Brings the object back to a state that Open accepts. It may run twice, as it does when
// CloseZipArchive closes the reader and the destructor follows: m_zip is null by then, so nothing
// is closed again.
ZipResult CZipArchiveReader::Close() {
    CloseOpenEntry();
    if (m_zip) unzClose(Zip(m_zip));
    m_zip = nullptr;
    m_openEmpty = false;
    m_entryCount = 0;
    m_currentEntry = -1;
    m_cachedIndex = -1;
    return ZIP_OK;
}
