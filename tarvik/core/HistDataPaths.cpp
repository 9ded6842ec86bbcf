/*
 * Finds the data folder once per process and builds the other paths below it. The first
 * GetHistDataDir() call reads the setting, creates the folder and publishes a heap string through
 * an atomic pointer, and later calls just copy that string. A changed hist_data_dir setting is
 * therefore not seen until the next start.
 */
#include "tarvik/core/HistDataPaths.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cwchar>
#include <mutex>

#include "common/Utf8.h"
#include "platform/Folders.h"
#include "tarvik/core/HistSettings.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

std::mutex g_dataDirLock;
std::atomic<const std::wstring*> g_dataDir{nullptr};

bool IsDirectory(const std::wstring& path) {
    struct stat info = {};
    return ::stat(HistPathToNarrow(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::wstring& path) {
    // EEXIST counts as success, because another thread may create the same folder between the
    // check and this call.
    return ::mkdir(HistPathToNarrow(path).c_str(), 0777) == 0 || errno == EEXIST;
}

// A trailing "/" is ensured because callers append file names directly: a setting of "/data/hist"
// becomes "/data/hist/".
std::wstring ComputeHistDataDir() {
    std::wstring dir = GetHistDataDirSetting();
    if (dir.empty()) {
        dir = Utf8ToWide(platform::GetRoamingAppDataFolder().c_str());
        dir += L"/Vorn/1.0/Common";
        dir += L"/HistData/";
    } else if (dir.back() != L'/') {
        dir += L'/';
    }
    return dir;
}

// Built anew per call, so the name changes at local midnight: 5 March 2024 has tm_year 124 and
// tm_mon 2 and gives "20240305".
std::wstring TodayIndexPath(const wchar_t* prefix) {
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    wchar_t date[32];
    std::swprintf(date, 32, L"%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return GetHistDataDir() + prefix + date + L".dat";
}

}  // namespace

// Text after the last "/" is ignored, so a file path works as well as a folder. For
// "/data/hist/x.db" the prefixes tried are "/data" and "/data/hist".
bool EnsureDirectoryExists(const std::wstring& path) {
    size_t last = path.rfind(L'/');
    if (last == std::wstring::npos) return false;
    const std::wstring folder = path.substr(0, last + 1);
    if (IsDirectory(folder)) return true;
    for (size_t pos = folder.find(L'/'); pos != std::wstring::npos; pos = folder.find(L'/', pos + 1)) {
        if (pos < 2) continue;
        const std::wstring prefix = folder.substr(0, pos);
        if (!IsDirectory(prefix) && !MakeDirectory(prefix) && !IsDirectory(prefix)) return false;
    }
    return true;
}

std::wstring GetHistDataDir() {
    if (const std::wstring* dir = g_dataDir.load(std::memory_order_acquire)) return *dir;
    std::lock_guard<std::mutex> guard(g_dataDirLock);
    // Second look under the lock: another thread may have published the folder while this one
    // waited.
    if (const std::wstring* dir = g_dataDir.load(std::memory_order_acquire)) return *dir;
    // Kept for the life of the process: readers hold no lock once it is published.
    auto* dir = new std::wstring(ComputeHistDataDir());
    EnsureDirectoryExists(*dir);
    // The release store pairs with the acquire loads, so a reader that sees the pointer also sees
    // the finished string.
    g_dataDir.store(dir, std::memory_order_release);
    return *dir;
}

std::wstring GetDownloadCacheDir() {
    std::wstring dir = GetHistDataDir() + L"DownloadCache/";
    EnsureDirectoryExists(dir);
    return dir;
}

std::wstring GetTodayKLIndexPath() {
    return TodayIndexPath(L"kl_index_");
}

std::wstring GetTodayExrIndexPath() {
    return TodayIndexPath(L"exr_index_");
}

std::wstring GetImportRecordPath() {
    return GetHistDataDir() + L"record_import.dat";
}

void ResetHistDataDirForTest() {
    std::lock_guard<std::mutex> guard(g_dataDirLock);
    // Only called while no other thread uses the data folder.
    delete g_dataDir.exchange(nullptr, std::memory_order_acq_rel);
}
