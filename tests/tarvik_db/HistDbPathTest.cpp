/*
 * Checks the functions that turn a K-line type, market and stock id, or a market alone, into a
 * database path. Both tests walk a table and give each case a fresh HistTestEnv, so a history
 * folder found afterwards comes from that one call. A null relative path marks input that must be
 * refused without creating a history folder; otherwise the path must match and its folder must
 * exist.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDbPath.h"

namespace {

struct KLinePathCase {
    int klineType;
    int market;
    std::int64_t stockId;
    const char* relative;  // below the data folder; null: no file
};

// The trailing number is a bucket taken from the stock id: for type 1 the low 31 bits mod 780, so
// 0x80000000 + 781 gives 781 mod 780 = 1. The ids for types 6 to 9 are one above 780/5, 780/15,
// 780/30 and 780/60 (157, 53, 27, 14) and must wrap to bucket 1. Paths of types 3 to 5 carry no
// bucket.
const KLinePathCase kKLinePaths[] = {
    {2, 1, 1001, "hist_hk/hknor_kl_day_1.db"},
    {1, 2, 0x80000000LL + 781, "hist_us/us_kl_min1_1.db"},  // top bit of the low 32 bits cleared
    {1, 1, 0x100000005LL, "hist_hk/hknor_kl_min1_5.db"},    // only the low 32 bits count
    {1, 1, -1, "hist_hk/hknor_kl_min1_127.db"},             // 0x7FFFFFFF mod 780
    {3, 3, 42, "hist_cn/cn_kl_week.db"},
    {4, 4, 42, "hist_cn/cn_kl_month.db"},
    {5, 5, 42, "hist_hk/hkft_kl_year.db"},
    {6, 6, 157, "hist_hk/hkft_kl_min5_1.db"},
    {7, 2, 53, "hist_us/us_kl_min15_1.db"},
    {8, 3, 27, "hist_cn/cn_kl_min30_1.db"},
    {9, 4, 14, "hist_cn/cn_kl_min60_1.db"},
    {2, 2, 3, "hist_us/us_kl_day_1.db"},
    {0, 1, 1, nullptr},
    {10, 1, 1, nullptr},
    {2, 0, 1, nullptr},
    {2, 7, 1, nullptr},
};

struct ExrPathCase {
    int market;
    const char* relative;
};

const ExrPathCase kExrPaths[] = {
    {1, "hist_hk/hk_exr.db"},
    {5, "hist_hk/hk_exr.db"},
    {6, "hist_hk/hk_exr.db"},
    {2, "hist_us/us_exr.db"},
    {3, "hist_cn/cn_exr.db"},
    {4, "hist_cn/cn_exr.db"},
    {0, nullptr},
    {7, nullptr},
};

bool HasHistFolders(const std::string& dataDir) {
    for (const char* folder : {"hist_hk", "hist_us", "hist_cn"}) {
        if (std::filesystem::exists(dataDir + folder)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(HistDbPath, KLinePathsFollowTypeMarketAndBucket) {
    for (const KLinePathCase& c : kKLinePaths) {
        HistTestEnv env;
        std::wstring path = L"untouched";
        const bool found = GetKLDbPath(c.klineType, c.market, c.stockId, path);
        SCOPED_TRACE("type " + std::to_string(c.klineType) + " market " + std::to_string(c.market));
        if (c.relative == nullptr) {
            EXPECT_FALSE(found);
            EXPECT_FALSE(HasHistFolders(env.DataDir()));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(HistTestEnv::Narrow(path), env.DataDir() + c.relative);
        EXPECT_TRUE(
            std::filesystem::is_directory(std::filesystem::path(HistTestEnv::Narrow(path)).parent_path()));
    }
}

TEST(HistDbPath, ExRightPathsFollowMarket) {
    for (const ExrPathCase& c : kExrPaths) {
        HistTestEnv env;
        std::wstring path;
        const bool found = GetExrDbPath(c.market, path);
        SCOPED_TRACE("market " + std::to_string(c.market));
        if (c.relative == nullptr) {
            EXPECT_FALSE(found);
            EXPECT_FALSE(HasHistFolders(env.DataDir()));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(HistTestEnv::Narrow(path), env.DataDir() + c.relative);
        // The first seven characters are the folder, "hist_hk" out of "hist_hk/hk_exr.db"; a
        // folder name of another length would need another cut.
        EXPECT_TRUE(std::filesystem::is_directory(env.DataDir() + std::string(c.relative).substr(0, 7)));
    }
}
