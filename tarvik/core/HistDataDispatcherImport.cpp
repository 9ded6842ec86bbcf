// The dispatcher's stock-file side: loading a downloaded or imported stock file (check, unzip, parse, hand
// over to the writers) and the import of wrap packages from the import folder.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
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
#include "tarvik/core/HistTextUtil.h"
#include "tarvik/core/ZipArchive.h"

namespace
{

constexpr char kModule[] = "HistDataDispatcher";

bool IsRegularFile(const std::wstring& path)
{
    struct stat info;
    return ::stat(HistPathToNarrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RemoveFile(const std::wstring& path)
{
    std::remove(HistPathToNarrow(path).c_str());
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The *.zip files of the folder (no folders), in name order.
std::vector<std::wstring> ListZipFiles(const std::wstring& dir)
{
    std::vector<std::wstring> names;
    DIR* folder = ::opendir(HistPathToNarrow(dir).c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder))
    {
        const size_t length = std::strlen(entry->d_name);
        if (length < 4 || ::strcasecmp(entry->d_name + length - 4, ".zip") != 0)
            continue;
        std::wstring name;
        Utf8ToWide(entry->d_name, name);
        if (IsRegularFile(dir + name))
            names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in record_import.dat: one per line, read with a 260-byte buffer, empty lines ignored.
std::vector<std::string> ReadImportedNames(FILE* record)
{
    std::vector<std::string> names;
    char line[260];
    std::rewind(record);
    while (std::fgets(line, sizeof(line), record))
    {
        line[std::strcspn(line, "\n")] = '\0';
        if (line[0] != '\0')
            names.emplace_back(line);
    }
    return names;
}

}  // namespace

bool CHistDataDispatcher::ParseKLDataFile(const char* path, std::vector<KLineDbBatch>& batches)
{
    return ::ParseKLDataFile(path, batches, &m_exit);
}

bool CHistDataDispatcher::ParseExrDataFile(const char* path, std::vector<ExRightDbBatch>& batches)
{
    return ::ParseExrDataFile(path, batches, &m_exit);
}

template <class Batch, class Parse>
bool CHistDataDispatcher::ExtractAndParse(const std::wstring& path, std::vector<Batch>& batches, Parse parse)
{
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        return false;
    ZipArchiveHandle* zip = OpenZipArchive(path);
    if (!zip)
        return false;
    ZipEntryInfo info;
    bool result = GetZipEntry(zip, -1, &info) == ZIP_OK && info.index > 0;
    const int count = result ? info.index : 0;
    const std::wstring dir = path.substr(0, slash + 1);
    for (int i = 0; result && i < count; ++i)
    {
        result = GetZipEntry(zip, i, &info) == ZIP_OK;
        if (!result)
            break;
        const std::wstring out = dir + info.name + L".dat";
        result = ExtractZipEntry(zip, i, out) == ZIP_OK && IsRegularFile(out);
        if (result)
            result = (this->*parse)(HistPathToNarrow(out).c_str(), batches);
        RemoveFile(out);
    }
    CloseZipArchive(zip);
    return result;
}

bool CHistDataDispatcher::LoadKLStockFile(const std::wstring& path, const HistDataMetaItem* item)
{
    if (!item)
    {
        if (!m_klRecord)
            return false;
        if (m_klCursor < 0 || m_klCursor >= static_cast<int>(m_klList.size()))
        {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"download context changed.");
            return false;
        }
        item = &m_klList[static_cast<size_t>(m_klCursor)];
        if (!CheckDownloadedFile(item->FileSize, item->CheckCode, path))
        {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"check code mismatched");
            return false;
        }
    }
    std::vector<KLineDbBatch> batches;
    const bool result = ExtractAndParse(path, batches, &CHistDataDispatcher::ParseKLDataFile);
    wchar_t stat[32];
    FormatShortText(stat, L"total=%d", static_cast<int>(batches.size()));
    WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, L"LoadKLStockFile() finish, file=%ls, bucket stat\xFF1A%ls",
                       item->FileName.c_str(), stat);
    m_taskMgr.AddKLTasks(*item, batches, result);
    return result;
}

bool CHistDataDispatcher::LoadExrStockFile(const std::wstring& path, const HistDataMetaItem* item)
{
    if (!m_exrRecord)
        return false;
    if (!item)
    {
        if (m_exrCursor < 0 || m_exrCursor >= static_cast<int>(m_exrList.size()))
        {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"download context changed.");
            return false;
        }
        item = &m_exrList[static_cast<size_t>(m_exrCursor)];
        if (!CheckDownloadedFile(item->FileSize, item->CheckCode, path))
        {
            WriteHistLog(HIST_LOG_ERROR, kModule, __LINE__, L"check code mismatched");
            return false;
        }
    }
    std::vector<ExRightDbBatch> batches;
    const bool result = ExtractAndParse(path, batches, &CHistDataDispatcher::ParseExrDataFile);
    wchar_t stat[32];
    FormatShortText(stat, L"total=%d", static_cast<int>(batches.size()));
    WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__,
                       L"LoadExrStockFile() finish, file=%ls, bucket stat\xFF1A%ls", item->FileName.c_str(), stat);
    m_taskMgr.AddExrTasks(*item, batches, result);
    return result;
}

void CHistDataDispatcher::ImportHistData()
{
    if (!m_klRecord || !m_exrRecord)
        return;
    const std::wstring dir = GetHistDataDir() + L"ImportDataDir/";
    EnsureDirectoryExists(dir);
    const std::vector<std::wstring> packages = ListZipFiles(dir);
    if (packages.empty())
        return;
    FILE* record = std::fopen(HistPathToNarrow(GetHistDataDir() + L"record_import.dat").c_str(), "a+");
    if (record)
    {
        const std::vector<std::string> imported = ReadImportedNames(record);
        const int total = static_cast<int>(packages.size());
        for (int i = 0; i < total && !m_exit.load(); ++i)
        {
            const std::wstring& name = packages[static_cast<size_t>(i)];
            const bool known = std::find(imported.begin(), imported.end(), HistPathToNarrow(name)) != imported.end();
            if (!known && IsRegularFile(dir + name))
                ImportZipFile(name, dir + name, total, i);
        }
    }
    if (m_state.load() == HistDataDisp_ImportHistData)
        Post(10000, HistDataDisp_ImportHistData);
    if (record)
        std::fclose(record);
}

template <class Index, class Lookup, class Load>
void CHistDataDispatcher::ImportPart(ZipArchiveHandle* zip, int indexEntry, const std::wstring& tempName,
                                     const std::map<std::wstring, int>& stockEntries, int entryCount, int total,
                                     int index, const std::wstring& packageName, const wchar_t* warningFormat,
                                     Lookup lookup, Load load, int& counted, bool& stopped)
{
    const std::wstring cacheDir = GetDownloadCacheDir();
    const std::wstring indexPath = cacheDir + tempName;
    Index packageIndex;
    const bool loaded =
        ExtractZipEntry(zip, indexEntry, indexPath) == ZIP_OK && packageIndex.LoadIndexFile(indexPath.c_str());
    RemoveFile(indexPath);
    if (!loaded)
        return;
    const HistDataMetaItem* items = nullptr;
    int itemCount = 0;
    packageIndex.GetMetaList(items, itemCount);
    for (const auto& [name, entry] : stockEntries)
    {
        const HistDataMetaItem* end = items ? items + itemCount : items;
        const HistDataMetaItem* item =
            std::find_if(items, end, [&](const HistDataMetaItem& candidate) { return candidate.FileName == name; });
        if (item == end)
            continue;
        HistDataFileInfo stored;
        if (lookup(name, stored) && stored.update_time == item->UpdateTime)
            continue;
        const std::wstring stockPath = cacheDir + L"import_" + name + L".tmp";
        if (ExtractZipEntry(zip, entry, stockPath) != ZIP_OK)
        {
            RemoveFile(stockPath);
            continue;
        }
        const bool ok = load(stockPath, *item);
        RemoveFile(stockPath);
        if (m_exit.load())
        {
            stopped = true;
            return;
        }
        ImportPackage& package = m_importPackages[packageName];
        if (!ok)
        {
            WriteHistLogFormat(HIST_LOG_WARNING, kModule, __LINE__, warningFormat, name.c_str());
            FlushHistLog();
            package.failed = true;
            continue;
        }
        package.pending.push_back(name);
        ++counted;
        PostImportProgress(static_cast<float>(counted) / static_cast<float>(entryCount) / static_cast<float>(total) +
                           static_cast<float>(index) / static_cast<float>(total));
        CollectWriteDbResults(false);
    }
}

void CHistDataDispatcher::ImportZipFile(const std::wstring& name, const std::wstring& path, int total, int index)
{
    if (!m_klIndex || !m_exrIndex || !m_klRecord || !m_exrRecord || total <= 0)
        return;
    ZipArchiveHandle* zip = OpenZipArchive(path);
    if (!zip)
        return;
    ZipEntryInfo info;
    const int entryCount = GetZipEntry(zip, -1, &info) == ZIP_OK ? info.index : 0;
    int klEntry = -1;
    int exrEntry = -1;
    std::map<std::wstring, int> stockEntries;
    for (int i = 0; i < entryCount; ++i)
    {
        if (GetZipEntry(zip, i, &info) != ZIP_OK)
            continue;
        const std::wstring entryName = info.name;
        if (StartsWith(entryName, L"kl_index_"))
            klEntry = i;
        else if (StartsWith(entryName, L"exr_index_"))
            exrEntry = i;
        else
            stockEntries[entryName] = i;
    }
    int counted = 0;
    bool stopped = false;
    if (klEntry >= 0)
        ImportPart<CHistDataKLIndex>(
            zip, klEntry, L"import_kl_index.tmp", stockEntries, entryCount, total, index, name,
            L"import zip kline item(%ls) failed",
            [this](const std::wstring& file, HistDataFileInfo& stored) {
                return m_klRecord->GetDownloadKLFileInfo(file.c_str(), stored);
            },
            [this](const std::wstring& file, const HistDataMetaItem& item) { return LoadKLStockFile(file, &item); },
            counted, stopped);
    if (!stopped && exrEntry >= 0)
        ImportPart<CHistDataExrIndex>(
            zip, exrEntry, L"import_exr_index.tmp", stockEntries, entryCount, total, index, name,
            L"import zip exright item(%ls) failed",
            [this](const std::wstring& file, HistDataFileInfo& stored) {
                return m_exrRecord->GetDownloadExrFileInfo(file.c_str(), stored);
            },
            [this](const std::wstring& file, const HistDataMetaItem& item) { return LoadExrStockFile(file, &item); },
            counted, stopped);
    if (!stopped)
    {
        WriteHistLogFormat(HIST_LOG_INFO, kModule, __LINE__, L"parse import zip file(%ls) finish", name.c_str());
        FlushHistLog();
    }
    CloseZipArchive(zip);
}
