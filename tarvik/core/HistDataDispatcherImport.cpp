// The dispatcher's stock-file side: loading a downloaded or imported stock file (check, unzip, parse, hand
// over to the writers) and the import of wrap packages from the import folder.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/Utf8.h"
#include "tarvik/core/CheckDownloadedFile.h"
#include "tarvik/core/HistDataDispatcher.h"
#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/HistDataProgressSink.h"
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"

namespace {

constexpr char kModule[] = "HistDataDispatcher";
constexpr char kZipSuffix[] = ".zip";
constexpr size_t kZipSuffixLength = sizeof(kZipSuffix) - 1;
// A line of record_import.dat is read with a buffer of this size, its line feed included.
constexpr int kImportLineBytes = 260;
// Room for the "total=%d" batch count of the finish line.
constexpr size_t kBucketStatChars = 32;
// A stock file's entries together may inflate to this many times its size, or to the floor if that is
// more; beyond it the stock file is damaged.
constexpr int64_t kExpansionFactor = 100;
constexpr int64_t kExpansionFloorBytes = int64_t{64} << 20;

bool IsRegularFile(const std::wstring& path) {
    struct stat info;
    return ::stat(HistPathToNarrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RemoveFile(const std::wstring& path) {
    std::remove(HistPathToNarrow(path).c_str());
}

int64_t FileBytes(const std::wstring& path) {
    struct stat info;
    return ::stat(HistPathToNarrow(path).c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

int64_t ExpansionBound(int64_t packageBytes) {
    const int64_t scaled =
        packageBytes > INT64_MAX / kExpansionFactor ? INT64_MAX : packageBytes * kExpansionFactor;
    return std::max(scaled, kExpansionFloorBytes);
}

// What the entries' headers say they inflate to, together; an entry that cannot be read adds nothing (the
// extraction then fails on it).
int64_t DeclaredExpansion(ZipArchiveHandle* zip, int count) {
    int64_t total = 0;
    ZipEntryInfo info;
    for (int i = 0; i < count; ++i) {
        if (GetZipEntry(zip, i, &info) == ZIP_OK) total += info.uncompressedSize;
    }
    return total;
}

// The folders that extracting the entry below dir would create, outermost first.
std::vector<std::string> MissingFolders(const std::wstring& dir, const std::wstring& name) {
    std::vector<std::string> missing;
    for (size_t slash = name.find(L'/'); slash != std::wstring::npos; slash = name.find(L'/', slash + 1)) {
        const std::string folder = HistPathToNarrow(dir + name.substr(0, slash));
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0) missing.push_back(folder);
    }
    return missing;
}

// Removes what extraction created for an entry, the file and then its new (empty) folders.
void RemoveExtracted(const std::wstring& out, const std::vector<std::string>& createdFolders) {
    RemoveFile(out);
    for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder)
        ::rmdir(folder->c_str());
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The *.zip files of the folder (no folders), in name order.
std::vector<std::wstring> ListZipFiles(const std::wstring& dir) {
    std::vector<std::wstring> names;
    DIR* folder = ::opendir(HistPathToNarrow(dir).c_str());
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder)) {
        const size_t length = std::strlen(entry->d_name);
        if (length < kZipSuffixLength ||
            ::strcasecmp(entry->d_name + length - kZipSuffixLength, kZipSuffix) != 0)
            continue;
        std::wstring name = Utf8ToWide(entry->d_name);
        if (IsRegularFile(dir + name)) names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in record_import.dat: one per line, read with a 260-byte buffer, empty lines ignored.
std::vector<std::string> ReadImportedNames(FILE* record) {
    std::vector<std::string> names;
    char line[kImportLineBytes];
    std::rewind(record);
    while (std::fgets(line, sizeof(line), record)) {
        line[std::strcspn(line, "\n")] = '\0';
        if (line[0] != '\0') names.emplace_back(line);
    }
    return names;
}

}  // namespace

bool CHistDataDispatcher::ParseKLDataFile(const char* path, std::vector<KLineDbBatch>& batches) {
    return ::ParseKLDataFile(path, batches, &m_exit);
}

bool CHistDataDispatcher::ParseExrDataFile(const char* path, std::vector<ExRightDbBatch>& batches) {
    return ::ParseExrDataFile(path, batches, &m_exit);
}

// Entries that would inflate past the stock file's bound, by their headers or by the bytes actually
// inflated, make it a damaged stock file: nothing of it is kept, neither rows nor files.
template <class Batch, class Parse>
bool CHistDataDispatcher::ExtractAndParse(const std::wstring& path, std::vector<Batch>& batches,
                                          Parse parse) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return false;
    ZipArchiveHandle* zip = OpenZipArchive(path);
    if (!zip) return false;
    ZipEntryInfo info;
    bool result = GetZipEntry(zip, -1, &info) == ZIP_OK && info.index > 0;
    const int count = result ? info.index : 0;
    const int64_t bound = ExpansionBound(FileBytes(path));
    bool damaged = result && DeclaredExpansion(zip, count) > bound;
    int64_t inflated = 0;
    const std::wstring dir = path.substr(0, slash + 1);
    for (int i = 0; result && !damaged && i < count; ++i) {
        result = GetZipEntry(zip, i, &info) == ZIP_OK;
        if (!result) break;
        const std::wstring entryName = std::wstring(info.name) + L".dat";
        const std::wstring out = dir + entryName;
        const std::vector<std::string> createdFolders = MissingFolders(dir, entryName);
        const ZipResult extracted = ExtractZipEntryBounded(zip, i, out, bound - inflated);
        damaged = extracted == ZIP_ERR_TOO_LARGE;
        result = extracted == ZIP_OK && IsRegularFile(out);
        if (result) {
            inflated += FileBytes(out);
            result = (this->*parse)(HistPathToNarrow(out).c_str(), batches);
        }
        RemoveExtracted(out, createdFolders);
    }
    CloseZipArchive(zip);
    if (!damaged) return result;
    WriteHistLogFormat(HIST_LOG_ERROR, kModule, __LINE__,
                       L"damaged zip, entries expand past %lld bytes, file=%ls",
                       static_cast<long long>(bound), path.substr(slash + 1).c_str());
    batches.clear();
    RemoveFile(path);
    return false;
}

const HistDataMetaItem* CHistDataDispatcher::DownloadedItem(const std::wstring& path,
                                                            const StockDownloads& downloads) {
    const HistDataMetaItem* item = downloads.Current();
    if (!item) {
        WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"download context changed.");
        return nullptr;
    }
    if (!CheckDownloadedFile(item->FileSize, item->CheckCode, path)) {
        WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"check code mismatched");
        return nullptr;
    }
    return item;
}

template <class Batch, class Parse, class Hand>
bool CHistDataDispatcher::LoadStockFile(const std::wstring& path, const HistDataMetaItem* item,
                                        const StockDownloads& downloads, Parse parse, Hand hand,
                                        const wchar_t* finishFormat) {
    if (!item && !(item = DownloadedItem(path, downloads))) return false;
    std::vector<Batch> batches;
    const bool result = ExtractAndParse(path, batches, parse);
    wchar_t stat[kBucketStatChars];
    FormatShortText(stat, L"total=%d", static_cast<int>(batches.size()));
    WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, finishFormat, item->FileName.c_str(), stat);
    // Rows parsed before a failure are still written (a damaged stock file leaves none); a failed file gets
    // no record.
    (m_taskMgr.*hand)(*item, batches, result);
    return result;
}

bool CHistDataDispatcher::LoadKLStockFile(const std::wstring& path, const HistDataMetaItem* item) {
    // The K-line record is needed only to look up a download; the ex-right loader wants its record for an
    // import too (an import checks both records first, so the two agree wherever they are called).
    if (!item && !m_klRecord) return false;
    return LoadStockFile<KLineDbBatch>(path, item, m_klDownloads, &CHistDataDispatcher::ParseKLDataFile,
                                       &CWriteDbTaskMgr::AddKLTasks,
                                       L"LoadKLStockFile() finish, file=%ls, bucket stat\xFF1A%ls");
}

bool CHistDataDispatcher::LoadExrStockFile(const std::wstring& path, const HistDataMetaItem* item) {
    if (!m_exrRecord) return false;
    return LoadStockFile<ExRightDbBatch>(path, item, m_exrDownloads, &CHistDataDispatcher::ParseExrDataFile,
                                         &CWriteDbTaskMgr::AddExrTasks,
                                         L"LoadExrStockFile() finish, file=%ls, bucket stat\xFF1A%ls");
}

void CHistDataDispatcher::ImportHistData() {
    if (!m_klRecord || !m_exrRecord) return;
    const std::wstring dir = GetHistDataDir() + L"ImportDataDir/";
    EnsureDirectoryExists(dir);
    const std::vector<std::wstring> packages = ListZipFiles(dir);
    if (packages.empty()) return;
    FILE* record = std::fopen(HistPathToNarrow(GetImportRecordPath()).c_str(), "a+");
    if (record) {
        const std::vector<std::string> imported = ReadImportedNames(record);
        const int total = static_cast<int>(packages.size());
        for (int i = 0; i < total && !m_exit.load(); ++i) {
            const std::wstring& name = packages[static_cast<size_t>(i)];
            const bool known =
                std::find(imported.begin(), imported.end(), HistPathToNarrow(name)) != imported.end();
            if (!known && IsRegularFile(dir + name)) ImportZipFile(name, dir + name, total, i);
        }
    }
    if (m_state.load() == HistDataDisp_ImportHistData)
        Post(kHistDataProgressEnd, HistDataDisp_ImportHistData);
    if (record) std::fclose(record);
}

template <class Index, class Lookup, class Load>
void CHistDataDispatcher::ImportPart(ImportRun& run, int indexEntry, const wchar_t* tempName,
                                     const wchar_t* warningFormat, Lookup lookup, Load load) {
    const std::wstring indexPath = GetDownloadCacheDir() + tempName;
    Index packageIndex;
    const bool loaded = ExtractZipEntry(run.zip, indexEntry, indexPath) == ZIP_OK &&
                        packageIndex.LoadIndexFile(indexPath.c_str());
    RemoveFile(indexPath);
    if (!loaded) return;
    const HistDataMetaItem* items = nullptr;
    int itemCount = 0;
    packageIndex.GetMetaList(items, itemCount);
    const HistDataMetaItem* end = items ? items + itemCount : items;
    for (const auto& [name, entry] : run.stockEntries) {
        const std::wstring& wanted = name;  // a structured binding cannot be captured by every compiler
        const HistDataMetaItem* item = std::find_if(
            items, end, [&](const HistDataMetaItem& candidate) { return candidate.FileName == wanted; });
        if (item == end) continue;
        HistDataFileInfo stored;
        if (lookup(name, stored) && stored.update_time == item->UpdateTime) continue;  // already imported
        ImportStockEntry(run, *item, entry, warningFormat, load);
        if (run.stopped) return;
    }
}

void CHistDataDispatcher::ImportStockEntry(
    ImportRun& run, const HistDataMetaItem& item, int entry, const wchar_t* warningFormat,
    const std::function<bool(const std::wstring&, const HistDataMetaItem&)>& load) {
    const std::wstring stockPath = GetDownloadCacheDir() + L"import_" + item.FileName + L".tmp";
    if (ExtractZipEntry(run.zip, entry, stockPath) != ZIP_OK) {
        RemoveFile(stockPath);
        return;
    }
    const bool ok = load(stockPath, item);
    RemoveFile(stockPath);
    if (m_exit.load()) {
        run.stopped = true;
        return;
    }
    ImportPackage& package = m_importPackages[run.packageName];
    if (!ok) {
        WriteHistLogFormat(HIST_LOG_WARNING, kModule, __LINE__, warningFormat, item.FileName.c_str());
        FlushHistLog();
        package.failed = true;  // no import record: the package is examined again at the next run
        return;
    }
    package.pending.push_back(item.FileName);
    ++run.counted;
    PostImportProgress(static_cast<float>(run.counted) / static_cast<float>(run.entryCount) /
                           static_cast<float>(run.total) +
                       static_cast<float>(run.index) / static_cast<float>(run.total));
    CollectWriteDbResults(false);
}

void CHistDataDispatcher::ImportZipFile(const std::wstring& name, const std::wstring& path, int total,
                                        int index) {
    if (!m_klIndex || !m_exrIndex || !m_klRecord || !m_exrRecord || total <= 0) return;
    ImportRun run;
    run.zip = OpenZipArchive(path);
    if (!run.zip) return;
    run.packageName = name;
    run.total = total;
    run.index = index;
    ZipEntryInfo info;
    run.entryCount = GetZipEntry(run.zip, -1, &info) == ZIP_OK ? info.index : 0;
    int klEntry = -1;
    int exrEntry = -1;
    for (int i = 0; i < run.entryCount; ++i) {
        if (GetZipEntry(run.zip, i, &info) != ZIP_OK) continue;
        const std::wstring entryName = info.name;
        if (StartsWith(entryName, L"kl_index_"))
            klEntry = i;
        else if (StartsWith(entryName, L"exr_index_"))
            exrEntry = i;
        else
            run.stockEntries[entryName] = i;
    }
    if (klEntry >= 0) {
        ImportPart<CHistDataKLIndex>(
            run, klEntry, L"import_kl_index.tmp", L"import zip kline item(%ls) failed",
            [this](const std::wstring& file, HistDataFileInfo& stored) {
                return m_klRecord->GetDownloadKLFileInfo(file.c_str(), stored);
            },
            [this](const std::wstring& file, const HistDataMetaItem& item) {
                return LoadKLStockFile(file, &item);
            });
    }
    if (!run.stopped && exrEntry >= 0) {
        ImportPart<CHistDataExrIndex>(
            run, exrEntry, L"import_exr_index.tmp", L"import zip exright item(%ls) failed",
            [this](const std::wstring& file, HistDataFileInfo& stored) {
                return m_exrRecord->GetDownloadExrFileInfo(file.c_str(), stored);
            },
            [this](const std::wstring& file, const HistDataMetaItem& item) {
                return LoadExrStockFile(file, &item);
            });
    }
    if (!run.stopped) {
        WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, L"parse import zip file(%ls) finish",
                           name.c_str());
        FlushHistLog();
    }
    CloseZipArchive(run.zip);
}
