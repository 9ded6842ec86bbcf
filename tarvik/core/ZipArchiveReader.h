#pragma once
// Reads one zip archive: entry information by index (cached for the last entry read) and extraction of
// one entry into a file. Used by one thread at a time.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tarvik/core/ZipTypes.h"

class CZipArchiveReader {
public:
    static constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max();

    CZipArchiveReader() = default;
    ~CZipArchiveReader();
    CZipArchiveReader(const CZipArchiveReader&) = delete;
    CZipArchiveReader& operator=(const CZipArchiveReader&) = delete;

    ZipResult Open(const std::wstring& path);
    ZipResult GetEntry(int index, ZipEntryInfo* out);
    // More than maxBytes inflated: ZIP_ERR_TOO_LARGE, and the target file is removed.
    ZipResult ExtractEntry(int index, const std::wstring& target, int64_t maxBytes = kUnbounded);
    ZipResult Close();

private:
    ZipResult StepTo(int index);
    ZipResult ReadCurrentEntry(int index);
    ZipResult ReadLocalExtraField(std::vector<unsigned char>& extra);
    ZipResult ExtractDirectory(const std::string& target);
    ZipResult ExtractFile(const std::string& target, int64_t maxBytes);
    ZipResult CopyEntryData(int file, int64_t maxBytes);
    void CloseOpenEntry();

    void* m_zip = nullptr;
    bool m_openEmpty = false;  // an archive of no entries, which the zip reader does not open
    int m_entryCount = 0;
    int m_currentEntry = -1;  // the entry the reader stands on, -1 when unknown
    int m_openEntry = -1;
    ZipEntryInfo m_cachedInfo;
    bool m_cachedEncrypted = false;
    int m_cachedIndex = -1;
    std::string m_password;
    std::vector<char> m_buffer;
    std::string m_rootFolder;  // ends with "/"
};
