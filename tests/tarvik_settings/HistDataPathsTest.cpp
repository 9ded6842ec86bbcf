/*
 * Checks where history data is stored and that asking for a folder also creates it. The first
 * GetHistDataDir call settles the data folder, so a test with its own setting writes the ini
 * before that call. The cache folder and the dated index files are then built on the settled path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataPaths.h"

namespace {

bool IsDir(const std::string& path) {
    return std::filesystem::is_directory(path);
}

class HistDataPathsTest : public ::testing::Test {
protected:
    TarvikTestEnv m_env;
};

TEST_F(HistDataPathsTest, DefaultDataFolderIsBelowRoamingAppData) {
    EXPECT_EQ(GetHistDataDir(), TarvikTestEnv::Widen(m_env.DefaultDataDir()));
    EXPECT_TRUE(IsDir(m_env.DefaultDataDir()));
}

TEST_F(HistDataPathsTest, SettingNamesTheDataFolderAndGetsASlash) {
    const std::string dir = m_env.Root() + "/data/nested";
    m_env.WriteIni("[pluginhost]\r\nhist_data_dir = " + dir + "\r\n");
    EXPECT_EQ(GetHistDataDir(), TarvikTestEnv::Widen(dir + "/"));
    EXPECT_TRUE(IsDir(dir));
    // Naming another folder must also keep the default one from being created.
    EXPECT_FALSE(IsDir(m_env.DefaultDataDir()));
}

TEST_F(HistDataPathsTest, DataFolderIsFixedAtFirstUse) {
    const std::wstring first = GetHistDataDir();
    // The setting arrives after the first call and so changes nothing.
    m_env.WriteIni("[pluginhost]\r\nhist_data_dir=" + m_env.Root() + "/later/\r\n");
    EXPECT_EQ(GetHistDataDir(), first);
}

TEST_F(HistDataPathsTest, FoldersAndTodaysIndexFiles) {
    const std::wstring data = GetHistDataDir();
    EXPECT_EQ(GetDownloadCacheDir(), data + L"DownloadCache/");
    EXPECT_TRUE(IsDir(m_env.DefaultDataDir() + "DownloadCache"));

    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char date[16];
    // The date is local, not UTC: 5 January 2026 gives kl_index_20260105.dat.
    std::strftime(date, sizeof(date), "%Y%m%d", &local);
    EXPECT_EQ(GetTodayKLIndexPath(), data + L"kl_index_" + TarvikTestEnv::Widen(date) + L".dat");
    EXPECT_EQ(GetTodayExrIndexPath(), data + L"exr_index_" + TarvikTestEnv::Widen(date) + L".dat");
}

TEST_F(HistDataPathsTest, EnsureDirectoryExistsCreatesUpToTheLastSlash) {
    const std::string root = m_env.Root();
    // Without a slash there is no folder part to create, which counts as failure.
    EXPECT_FALSE(EnsureDirectoryExists(L"no-slash"));
    EXPECT_TRUE(EnsureDirectoryExists(TarvikTestEnv::Widen(root + "/a/b/c/file.db")));
    EXPECT_TRUE(IsDir(root + "/a/b/c"));
    EXPECT_FALSE(std::filesystem::exists(root + "/a/b/c/file.db"));
    // A folder that already exists counts as success, so callers may repeat the call.
    EXPECT_TRUE(EnsureDirectoryExists(TarvikTestEnv::Widen(root + "/a/b/c/")));

    // A plain file where a parent folder is needed makes the creation fail.
    WriteFileBytes(root + "/plain", "x");
    EXPECT_FALSE(EnsureDirectoryExists(TarvikTestEnv::Widen(root + "/plain/sub/")));
}

}  // namespace
