/*
 * Maps market, K-line type and stock id to a database file below the data folder. Two constant
 * tables supply the name parts, and a market or type without an entry stops the call before path
 * is touched. For market 1, type 1 and stock 1000 the relative path is
 * hist_hk/hknor_kl_min1_220.db.
 */
#include "tarvik/core/HistDbPath.h"

#include <cwchar>
#include <mutex>
#include <unordered_set>

#include "tarvik/core/HistDataPaths.h"

namespace {

struct MarketFiles {
    int market;
    const wchar_t* klinePrefix;
    const wchar_t* exrFile;
};

// Markets may share files: 3 and 4 share all of theirs, as do 5 and 6, and market 1 uses the same
// ex-right file as 5 and 6.
constexpr MarketFiles kMarketFiles[] = {
    {1, L"hist_hk/hknor_kl", L"hist_hk/hk_exr.db"}, {2, L"hist_us/us_kl", L"hist_us/us_exr.db"},
    {3, L"hist_cn/cn_kl", L"hist_cn/cn_exr.db"},    {4, L"hist_cn/cn_kl", L"hist_cn/cn_exr.db"},
    {5, L"hist_hk/hkft_kl", L"hist_hk/hk_exr.db"},  {6, L"hist_hk/hkft_kl", L"hist_hk/hk_exr.db"},
};

// Sharded types name the file by type and bucket (s mod buckets); the others have one file each.
struct KLineFiles {
    int klineType;
    const wchar_t* name;
    // 0 means a single file without a number in its name. Changing a count sends stocks to other
    // files, so rows already stored would not be found there.
    std::uint32_t buckets;
};

constexpr KLineFiles kKLineFiles[] = {
    {1, L"min1", 780}, {2, L"day", 2},    {3, L"week", 0},   {4, L"month", 0},  {5, L"year", 0},
    {6, L"min5", 156}, {7, L"min15", 52}, {8, L"min30", 26}, {9, L"min60", 13},
};

const MarketFiles* FindMarket(int market) {
    for (const MarketFiles& files : kMarketFiles) {
        if (files.market == market) {
            return &files;
        }
    }
    return nullptr;
}

const KLineFiles* FindKLineType(int klineType) {
    for (const KLineFiles& files : kKLineFiles) {
        if (files.klineType == klineType) {
            return &files;
        }
    }
    return nullptr;
}

std::wstring KLineSuffix(const KLineFiles& files, std::int64_t stockId) {
    wchar_t suffix[32] = {};
    if (files.buckets == 0) {
        std::swprintf(suffix, 32, L"_%ls.db", files.name);
    } else {
        // Clearing the top bit keeps the low 31 bits of the id, so the remainder fits an int and
        // is not negative. Stock 1000 gives 1000 % 780 = 220 for min1 and 1000 % 2 = 0 for day.
        const std::uint32_t s = static_cast<std::uint32_t>(stockId) & 0x7FFFFFFFu;
        std::swprintf(suffix, 32, L"_%ls_%d.db", files.name, static_cast<int>(s % files.buckets));
    }
    return suffix;
}

// The parser asks for a path per record, so a folder made (or found) once is not looked at again; the
// writer makes the folder again before it opens a file, should it have gone since.
void EnsureFolderOnce(const std::wstring& path) {
    static std::mutex lock;
    static std::unordered_set<std::wstring> knownFolders;
    const std::wstring folder = path.substr(0, path.rfind(L'/') + 1);
    std::lock_guard<std::mutex> guard(lock);
    // Only a success is remembered, so a folder that could not be made is tried again on the next
    // call.
    if (knownFolders.count(folder) == 0 && EnsureDirectoryExists(path)) {
        knownFolders.insert(folder);
    }
}

// The result is true even if the folder could not be made; that shows up when the file is opened.
bool MakePath(const std::wstring& relative, std::wstring& path) {
    path = GetHistDataDir() + relative;
    EnsureFolderOnce(path);
    return true;
}

}  // namespace

bool GetKLDbPath(int kline_type, int market, std::int64_t stock_id, std::wstring& path) {
    const MarketFiles* marketFiles = FindMarket(market);
    const KLineFiles* klineFiles = FindKLineType(kline_type);
    if (marketFiles == nullptr || klineFiles == nullptr) {
        return false;
    }
    return MakePath(marketFiles->klinePrefix + KLineSuffix(*klineFiles, stock_id), path);
}

bool GetExrDbPath(int market, std::wstring& path) {
    const MarketFiles* marketFiles = FindMarket(market);
    if (marketFiles == nullptr) {
        return false;
    }
    return MakePath(marketFiles->exrFile, path);
}
