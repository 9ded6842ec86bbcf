// The real program tarvik against the fixture server on loopback: a whole run (both indexes, every wanted
// package, a wrap package from the import folder), its databases compared with what the builder put in, a
// second run that fetches nothing; a run from a settings file with LF line ends; a second copy started while
// one runs; a signal at moments of start-up; an exit during a download; index answers no program should keep
// and a stock file that inflates to a gigabyte.

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <tuple>

#include "support/FileBytes.h"
#include "support/SqliteProbe.h"
#include "tarvik_app/ProgramWorld.h"
#include "tools/histdata-builder/DataFileWriter.h"
#include "tools/histdata-builder/DataSet.h"
#include "tools/histdata-builder/SampleDataSet.h"
#include "tools/histdata-server/HistDataServer.h"

namespace {

using namespace std::chrono_literals;

// One stored K-line row: stock, time key, the four prices, volume, version text.
using KLRow = std::tuple<int64_t, int64_t, double, double, double, double, int64_t, std::string>;

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::vector<std::string> GroupsOf(const std::string& dataFile) {
    std::vector<std::string> groups;
    const uint32_t count = BigEndian32(dataFile, 2);
    size_t at = 6;
    for (uint32_t i = 0; i < count && at + 4 <= dataFile.size(); ++i) {
        const uint32_t length = BigEndian32(dataFile, at);
        groups.push_back(dataFile.substr(at + 4, length));
        at += 4 + length;
    }
    return groups;
}

double Price(uint64_t raw) {
    return static_cast<double>(static_cast<float>(static_cast<double>(raw) / 1e9));
}

// The database file of a K-line row, for the markets and types the tests use.
std::string KLFileOf(uint32_t klineType, uint64_t market, uint64_t stockId) {
    const std::map<uint64_t, std::string> prefix = {
        {1, "hist_hk/hknor_kl"}, {2, "hist_us/us_kl"}, {3, "hist_cn/cn_kl"}};
    const uint32_t s = static_cast<uint32_t>(stockId) & 0x7fffffffu;
    if (klineType == 2) return prefix.at(market) + "_day_" + std::to_string(s % 2) + ".db";
    return prefix.at(market) + "_min5_" + std::to_string(s % 156) + ".db";
}

// What the builder put into the K-line packages, by database file, as the program stores it.
void AddExpectedRows(const histbuild::CDataSet& dataSet, std::map<std::string, std::set<KLRow>>& rows) {
    for (const histbuild::PackageSpec& package : dataSet.KLinePackages()) {
        for (const histbuild::ZipEntrySpec& entry : package.entries) {
            for (const std::string& bytes : GroupsOf(entry.content)) {
                APKline::KlineGroup group;
                ASSERT_TRUE(group.ParseFromString(bytes));
                for (const APKline::KlineItem& item : group.kline_record())
                    rows[KLFileOf(group.kline_type(), item.market_code(), item.stock_id())].insert(KLRow{
                        static_cast<int64_t>(item.stock_id()), item.time_key(), Price(item.open_price()),
                        Price(item.close_price()), Price(item.highest_price()), Price(item.lowest_price()),
                        static_cast<int64_t>(item.volume()), group.update_time()});
            }
        }
    }
}

std::set<KLRow> StoredRows(const std::string& path) {
    std::set<KLRow> rows;
    ForEachSqliteRow(
        path,
        "SELECT stock_id, time_key, open_price, close_price, highest_price, lowest_price, volume, "
        "update_time FROM KLData",
        [&rows](sqlite3_stmt* s) {
            rows.insert(
                KLRow{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_double(s, 2),
                      sqlite3_column_double(s, 3), sqlite3_column_double(s, 4), sqlite3_column_double(s, 5),
                      sqlite3_column_int64(s, 6), reinterpret_cast<const char*>(sqlite3_column_text(s, 7))});
        });
    return rows;
}

std::vector<std::string> RecordNames(const std::string& path, const char* table) {
    return SqliteRows(path, std::string("SELECT file_name FROM ") + table + " ORDER BY file_name");
}

// A package only the import folder has: a day K-line stock that the server does not list.
histbuild::CDataSet ImportOnlyDataSet() {
    APKline::KlineGroup group;
    group.set_kline_type(2);
    group.set_update_time("20261214170000");
    for (uint32_t i = 0; i < 15; ++i) {
        APKline::KlineItem* item = group.add_kline_record();
        item->set_stock_id(5555);
        item->set_market_code(1);
        item->set_stock_code("05555");
        item->set_time_key(1765756800u + i * 86400u);
        item->set_open_price(3000000000ull + i * 1000000ull);
        item->set_close_price(3100000000ull);
        item->set_highest_price(3200000000ull);
        item->set_lowest_price(2900000000ull);
        item->set_volume(1000 + i);
        item->set_turnover(5000);
        item->set_pe(9000);
        item->set_turnover_rate(1500);
    }
    histbuild::CDataSet dataSet;
    dataSet.AddKLinePackage(histbuild::PackageSpec{
        "hk_day_05555.zip",
        "20261214170000",
        {histbuild::ZipEntrySpec{"imported", histbuild::BuildKLineDataFile({group}), true}}});
    return dataSet;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }

    void Publish(const histbuild::CDataSet& dataSet) {
        std::string error;
        ASSERT_TRUE(dataSet.Write(m_world.Root() + "/server", m_server.GetBaseUrl(), error)) << error;
    }

    // Runs the program until it has written record_finish.dat, then ends it as a signal does.
    void RunUntilFinished() {
        FolderWatch watch(m_world.DataDir(), IN_CLOSE_WRITE);
        TarvikProcess process;
        ASSERT_TRUE(m_world.Start(process));
        ASSERT_TRUE(watch.WaitFor("record_finish.dat", 120s)) << ReadFileBytes(m_world.ErrorLog());
        EXPECT_TRUE(process.IsRunning()) << "the program stays after a finished run";
        process.Signal(SIGTERM);
        ASSERT_TRUE(process.WaitForExit(30s));
        EXPECT_TRUE(process.ExitedCleanly()) << process.Status() << ReadFileBytes(m_world.ErrorLog());
    }

    // Both indexes and every package of the served set were asked for, once each.
    void ExpectEverythingFetchedOnce(const histbuild::CDataSet& served) {
        EXPECT_EQ(m_server.GetRequestCount("/data_index"), 1);
        EXPECT_EQ(m_server.GetRequestCount("/exright_index"), 1);
        EXPECT_EQ(m_server.GetRequests().size(),
                  2u + served.KLinePackages().size() + served.ExRightPackages().size());
    }

    // The databases hold exactly the expected rows; returns how many rows that is.
    size_t ExpectRowsStored(const std::map<std::string, std::set<KLRow>>& expected) {
        size_t rows = 0;
        for (const auto& [file, fileRows] : expected) {
            EXPECT_EQ(StoredRows(m_world.DataDir() + file), fileRows) << file;
            rows += fileRows.size();
        }
        return rows;
    }

    ProgramWorld m_world;
    histserver::CHistDataServer m_server{m_world.Root() + "/server"};
};

TEST_F(ProgramTest, ARealRunStoresEverythingAndASecondRunFetchesNothing) {
    histbuild::SampleOptions options;
    options.barsPerFile = 25;
    const histbuild::CDataSet served = histbuild::MakeSampleDataSet(options);
    Publish(served);
    const histbuild::CDataSet imported = ImportOnlyDataSet();
    std::string error;
    std::filesystem::create_directories(m_world.DataDir() + "ImportDataDir");
    ASSERT_TRUE(imported.WriteWrapPackage(m_world.DataDir() + "ImportDataDir/extra.zip", "20261214",
                                          "http://127.0.0.1:1", error))
        << error;
    m_world.WriteSettings(m_server.GetBaseUrl());

    RunUntilFinished();

    ExpectEverythingFetchedOnce(served);
    std::map<std::string, std::set<KLRow>> expected;
    AddExpectedRows(served, expected);
    AddExpectedRows(imported, expected);
    EXPECT_EQ(ExpectRowsStored(expected), 6u * 25u + 15u);
    EXPECT_EQ(RecordNames(m_world.DataDir() + "record_download_kl_v2.db", "kl_download_record"),
              (std::vector<std::string>{"cn_5min_600123.zip", "cn_day_600123.zip", "hk_5min_01234.zip",
                                        "hk_day_01234.zip", "hk_day_05555.zip", "us_5min_VRNX.zip",
                                        "us_day_VRNX.zip"}));
    EXPECT_EQ(RecordNames(m_world.DataDir() + "record_download_exr_v2.db", "exr_download_record"),
              (std::vector<std::string>{"cn_600123.zip", "hk_01234.zip", "us_VRNX.zip"}));
    EXPECT_EQ(ReadFileBytes(m_world.DataDir() + "record_import.dat"), "extra.zip\n");
    EXPECT_NE(ReadFileBytes(m_world.DataDir() + "histdata.log").find("HistDataDisp_TodayFinish"),
              std::string::npos);

    const size_t requestsBefore = m_server.GetRequests().size();
    RunUntilFinished();
    EXPECT_EQ(m_server.GetRequests().size(), requestsBefore) << "nothing new to fetch";
    ExpectRowsStored(expected);
}

// A Linux editor writes LF line ends: the program reads that file as it reads a CR LF one, and runs.
TEST_F(ProgramTest, ASettingsFileWithLFLineEndsLeadsToARunThatDownloads) {
    histbuild::SampleOptions options;
    options.barsPerFile = 8;
    const histbuild::CDataSet served = histbuild::MakeSampleDataSet(options);
    Publish(served);
    m_world.WriteSettings(m_server.GetBaseUrl(), true, "\n");
    ASSERT_EQ(ReadFileBytes(m_world.SettingsFile()).find('\r'), std::string::npos);

    RunUntilFinished();

    ExpectEverythingFetchedOnce(served);
    std::map<std::string, std::set<KLRow>> expected;
    AddExpectedRows(served, expected);
    EXPECT_EQ(ExpectRowsStored(expected), 6u * 8u);
    EXPECT_EQ(RecordNames(m_world.DataDir() + "record_download_exr_v2.db", "exr_download_record"),
              (std::vector<std::string>{"cn_600123.zip", "hk_01234.zip", "us_VRNX.zip"}));
}

TEST_F(ProgramTest, ASecondCopyEndsAtOnceAndLeavesTheFirstRunning) {
    m_world.WriteSettings(m_server.GetBaseUrl(), false);
    FolderWatch watch(m_world.DataDir(), IN_CREATE);
    TarvikProcess first;
    ASSERT_TRUE(m_world.Start(first));
    ASSERT_TRUE(watch.WaitFor("histdata.log", 60s)) << "the first copy holds the lock once its log is open";
    EXPECT_FALSE(m_world.InstanceLockIsFree());

    // A copy that waited for the lock would wait for the first copy's end, which never comes unasked: the
    // deadline only has to outlast a start-up on a loaded machine.
    TarvikProcess second;
    const std::string secondErrors = m_world.Root() + "/second-stderr.txt";
    ASSERT_TRUE(m_world.Start(second, secondErrors));
    ASSERT_TRUE(second.WaitForExit(120s)) << "the second copy waits for the first";
    EXPECT_TRUE(second.ExitedCleanly()) << second.Status();
    EXPECT_EQ(ReadFileBytes(secondErrors), kTarvikAlreadyRuns) << "one line says why it ended";
    EXPECT_TRUE(first.IsRunning());

    first.Signal(SIGINT);
    ASSERT_TRUE(first.WaitForExit(30s));
    EXPECT_TRUE(first.ExitedCleanly()) << first.Status();
}

// Each try sends its signal once the test has read so many of the program's file events in its folders: the
// lock file, the settings file, the log, then the first files of a run. The moment only spreads the tries
// over start-up; wherever it falls, the program must end as the tray menu's exit ends it.
const int kStartUpEventCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 24, 32, 48, 64};

// What the log holds first once it has gone to disk, by a flush or by its close.
const char kLogOpening[] = "\n===================NEW LOG INSTANCE===================\n";

TEST_F(ProgramTest, ASignalAtAnyMomentOfStartUpEndsTheProgramCleanly) {
    histbuild::SampleOptions options;
    options.barsPerFile = 5;
    Publish(histbuild::MakeSampleDataSet(options));
    m_world.WriteSettings(m_server.GetBaseUrl());
    const std::string logPath = m_world.DataDir() + "histdata.log";
    for (const int events : kStartUpEventCounts) {
        std::filesystem::remove_all(m_world.DataDir());  // every try starts a first run
        FolderWatch watch(m_world.RuntimeDir(), IN_ALL_EVENTS);
        watch.AddFolder(m_world.PluginDir(), IN_ALL_EVENTS);
        watch.AddFolder(m_world.DataDir(), IN_ALL_EVENTS);
        const int signal = events % 2 == 1 ? SIGTERM : SIGINT;
        const std::string moment =
            std::string(strsignal(signal)) + " after " + std::to_string(events) + " events";
        const int indexRequests = m_server.GetRequestCount("/data_index");
        TarvikProcess process;
        ASSERT_TRUE(m_world.Start(process));
        EXPECT_TRUE(watch.WaitForEvents(events, 60s)) << moment;
        process.Signal(signal);
        ASSERT_TRUE(process.WaitForExit(60s)) << moment;

        EXPECT_TRUE(process.ExitedCleanly()) << moment << ", wait status " << process.Status() << "\n"
                                             << ReadFileBytes(m_world.ErrorLog());
        EXPECT_TRUE(m_world.InstanceLockIsFree()) << moment;
        const std::string log = ReadFileBytes(logPath);
        if (std::filesystem::exists(logPath)) {
            EXPECT_EQ(log.rfind(kLogOpening, 0), 0u) << moment << "\n" << log;
        }
        // The run logs its step before it asks for the index; unflushed, the line waits for the log's close.
        if (m_server.GetRequestCount("/data_index") > indexRequests) {
            EXPECT_NE(log.find("HistDataDisp_DownloadKLIndex start"), std::string::npos) << moment << "\n"
                                                                                         << log;
        }
    }
}

TEST_F(ProgramTest, AnExitDuringADownloadEndsWithinTheLimitsAndKeepsTheDatabasesConsistent) {
    histbuild::SampleOptions options;
    options.barsPerFile = 12;
    Publish(histbuild::MakeSampleDataSet(options));
    m_server.SetFault("/files/hk_day_01234.zip", histserver::Fault::SlowBody);
    m_world.WriteSettings(m_server.GetBaseUrl());
    TarvikProcess process;
    ASSERT_TRUE(m_world.Start(process));
    ASSERT_TRUE(m_server.WaitForSlowBodyStarted(120s));

    const auto start = std::chrono::steady_clock::now();
    process.Signal(SIGTERM);
    ASSERT_TRUE(process.WaitForExit(28s)) << "25 s for the parse thread, 3 s for a writer";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the running request was aborted";
    EXPECT_TRUE(process.ExitedCleanly()) << process.Status();

    const std::vector<std::string> recorded =
        RecordNames(m_world.DataDir() + "record_download_kl_v2.db", "kl_download_record");
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "hk_day_01234.zip"), 0);
    for (const std::string& name : recorded) {
        // Every recorded file's rows are all there; sample names are market_type_code.zip.
        const std::string market = name.substr(0, 2);
        const bool day = name.find("_day_") != std::string::npos;
        const std::map<std::string, std::pair<uint64_t, uint64_t>> ids = {
            {"hk", {1, 1001}}, {"us", {2, 2002}}, {"cn", {3, 3003}}};
        const auto [marketId, stockId] = ids.at(market);
        EXPECT_EQ(StoredRows(m_world.DataDir() + KLFileOf(day ? 2 : 6, marketId, stockId)).size(), 12u)
            << name;
    }
    EXPECT_TRUE(StoredRows(m_world.DataDir() + "hist_hk/hknor_kl_day_1.db").empty());
    m_server.ReleaseSlowBodies();
}

// What a program holding the whole of a bounded answer may reach, with room for the sanitizers' own use;
// a program that kept what it was sent would pass it long before the server gave up.
constexpr int64_t kMemoryCeiling = int64_t{1} << 30;
constexpr int64_t kIndexBound = int64_t{128} << 20;

// The largest regular file below the folder, in bytes.
int64_t LargestFileBelow(const std::string& folder) {
    int64_t largest = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            largest = std::max<int64_t>(largest, static_cast<int64_t>(entry.file_size()));
    }
    return largest;
}

struct HostileIndexCase {
    const char* label;
    std::string headerName;  // empty: no header of its own
    std::string headerValue;
    int error;
};

void PrintTo(const HostileIndexCase& hostile, std::ostream* out) {
    *out << hostile.label;
}

class HostileIndexProgramTest : public ProgramTest, public ::testing::WithParamInterface<HostileIndexCase> {};

// The index answer's body never ends; the case may add a header line no server should send. The program
// stops taking it (the server sees it close), keeps running with bounded memory, writes no index file and
// logs a failed download; it then ends cleanly when asked.
TEST_P(HostileIndexProgramTest, IsAFailedDownloadAndTheProgramGoesOn) {
    const HostileIndexCase& hostile = GetParam();
    histbuild::SampleOptions options;
    options.barsPerFile = 4;
    Publish(histbuild::MakeSampleDataSet(options));
    m_server.SetFault("/data_index", histserver::Fault::EndlessBody);
    if (!hostile.headerName.empty())
        m_server.SetHeader("/data_index", hostile.headerName, hostile.headerValue);
    m_world.WriteSettings(m_server.GetBaseUrl());
    TarvikProcess process;
    ASSERT_TRUE(m_world.Start(process));
    ASSERT_TRUE(m_server.WaitForStreamedBodies(1, 120s)) << ReadFileBytes(m_world.ErrorLog());

    EXPECT_TRUE(process.IsRunning()) << ReadFileBytes(m_world.ErrorLog());
    const int64_t peak = process.PeakResidentBytes();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryCeiling);
    RecordProperty("peak_resident_bytes", std::to_string(peak));
    EXPECT_LT(m_server.GetStreamedBodies()[0].bytes, kMemoryCeiling);
    EXPECT_LE(LargestFileBelow(m_world.Root() + "/xdg"), kIndexBound);
    process.Signal(SIGTERM);
    ASSERT_TRUE(process.WaitForExit(30s));
    EXPECT_TRUE(process.ExitedCleanly()) << process.Status() << ReadFileBytes(m_world.ErrorLog());

    const std::string log = ReadFileBytes(m_world.DataDir() + "histdata.log");
    EXPECT_NE(
        log.find("download failed, error=" + std::to_string(hostile.error) + ", status=, file=kl_index_"),
        std::string::npos)
        << log;
    for (const auto& entry : std::filesystem::directory_iterator(m_world.DataDir()))
        EXPECT_NE(entry.path().filename().string().rfind("kl_index_", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileIndexProgramTest,
                         ::testing::Values(HostileIndexCase{"ASetCookieOf50000Characters", "Set-Cookie",
                                                            std::string(50000, 'c'), 8},
                                           HostileIndexCase{"ALocationOf90000DigitsOnA200", "Location",
                                                            std::string(90000, '7'), 8},
                                           HostileIndexCase{"ABodyWithoutEnd", "", "", 63}),
                         [](const auto& info) { return std::string(info.param.label); });

// A stock file whose size and MD5 match its index and whose one entry inflates to 1 GiB: the program takes
// it for damaged without writing it out, deletes it and keeps no row of it.
TEST_F(ProgramTest, AStockFileThatExpandsToAGigabyteIsDamagedAndNothingOfItStays) {
    APKline::KlineGroup group;
    group.set_kline_type(2);
    group.set_update_time("20261215080000");
    APKline::KlineItem* item = group.add_kline_record();
    item->set_stock_id(1001);
    item->set_market_code(1);
    item->set_stock_code("01234");
    item->set_time_key(1765756800u);
    histbuild::CDataSet dataSet;
    dataSet.AddKLinePackage(histbuild::PackageSpec{
        "hk_day_01234.zip",
        "20261215080000",
        {histbuild::ZipEntrySpec{"bars", histbuild::BuildKLineDataFile({group}), true, uint64_t{1} << 30}}});
    Publish(dataSet);
    m_world.WriteSettings(m_server.GetBaseUrl());
    const std::string cache = m_world.DataDir() + "DownloadCache";
    FolderWatch deleted(cache, IN_DELETE);
    FolderWatch created(cache, IN_CREATE);
    TarvikProcess process;
    ASSERT_TRUE(m_world.Start(process));
    ASSERT_TRUE(deleted.WaitFor("hk_day_01234.zip", 120s)) << ReadFileBytes(m_world.ErrorLog());

    EXPECT_TRUE(process.IsRunning());
    const int64_t peak = process.PeakResidentBytes();
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryCeiling);
    RecordProperty("peak_resident_bytes", std::to_string(peak));
    EXPECT_TRUE(created.WaitFor("hk_day_01234.zip.part", 10s)) << "the download was seen";
    EXPECT_FALSE(created.WaitFor("bars.dat", 100ms)) << "the entry was extracted";
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    EXPECT_FALSE(std::filesystem::exists(m_world.DataDir() + "hist_hk/hknor_kl_day_1.db"));
    EXPECT_LT(LargestFileBelow(m_world.Root() + "/xdg"), int64_t{64} << 20);
    process.Signal(SIGTERM);
    ASSERT_TRUE(process.WaitForExit(30s));
    EXPECT_TRUE(process.ExitedCleanly()) << process.Status();

    const std::string log = ReadFileBytes(m_world.DataDir() + "histdata.log");
    EXPECT_NE(log.find("damaged zip, entries expand past "), std::string::npos) << log;
    EXPECT_NE(log.find("LoadKLStockFile() failed."), std::string::npos) << log;
    EXPECT_TRUE(RecordNames(m_world.DataDir() + "record_download_kl_v2.db", "kl_download_record").empty());
}

}  // namespace
