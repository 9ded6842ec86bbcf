// Whole runs of the dispatcher against the fixture server: every wanted file fetched, checked, parsed,
// written and recorded; the restart after a finished run; the hourly refresh of the index files; the
// daily window; an imported wrap package.

#include <sys/stat.h>

#include <algorithm>

#include "support/FileBytes.h"
#include "tarvik/core/HistDownloadTimeRange.h"
#include "tarvik/core/ZipArchive.h"
#include "tarvik_dispatch/DispatchTestWorld.h"
#include "tools/histdata-builder/ZipPackageWriter.h"

namespace {

// Each database file holds one table: the KLData files get one row per bar of the sample, the
// ERTData files three rows whatever the bar count.
const struct {
    const char* file;
    const char* table;
} kSampleDbFiles[] = {
    {"hist_hk/hknor_kl_day_1.db", "KLData"}, {"hist_hk/hknor_kl_min5_65.db", "KLData"},
    {"hist_us/us_kl_day_0.db", "KLData"},    {"hist_us/us_kl_min5_130.db", "KLData"},
    {"hist_cn/cn_kl_day_1.db", "KLData"},    {"hist_cn/cn_kl_min5_39.db", "KLData"},
    {"hist_hk/hk_exr.db", "ERTData"},        {"hist_us/us_exr.db", "ERTData"},
    {"hist_cn/cn_exr.db", "ERTData"},
};

// The runs share one pattern: publish a sample on the server, start the dispatcher, wait for its
// finish post, then compare databases, record files and request counts. Time moves only through
// m_clock, so delays and windows are crossed by setting it.
class DispatcherRunTest : public DispatchTestWorld {
protected:
    // The bars argument must be the number given to Sample(). With Sample(12) each KLData table
    // must hold 12 rows and each ERTData table 3.
    void ExpectSampleStored(int bars) {
        for (const auto& db : kSampleDbFiles)
            EXPECT_EQ(CountRows(db.file, db.table), std::string(db.table) == "KLData" ? bars : 3) << db.file;
        // The record lists are compared whole, so a missing or an extra file name fails as well as
        // a wrong one.
        EXPECT_EQ(KLRecords(), kSampleKLFiles);
        EXPECT_EQ(ExrRecords(), kSampleExrFiles);
    }

    // Rewrites a zip archive entry by entry; edit may rename an entry or change its content.
    void RewriteZip(const std::string& path, const std::function<void(std::string&, std::string&)>& edit) {
        // Each call gets its own folder, because edit may call RewriteZip again while the outer
        // call is still looping: the outer one then uses unpacked1 and the inner one unpacked2.
        const std::string unpacked = m_env.Root() + "/unpacked" + std::to_string(++m_rewrites);
        std::filesystem::create_directories(unpacked);
        ZipArchiveHandle* zip = OpenZipArchive(TarvikTestEnv::Widen(path));
        // A failed ASSERT only leaves this function, not the test, so callers check
        // HasFatalFailure() before they go on.
        ASSERT_NE(zip, nullptr);
        ZipEntryInfo info;
        // Index -1 asks about the archive itself, and info.index then holds the number of entries.
        // It is copied to n at once because the loop reuses info.
        ASSERT_EQ(GetZipEntry(zip, -1, &info), ZIP_OK);
        std::vector<histbuild::ZipEntrySpec> entries;
        for (int i = 0, n = info.index; i < n; ++i) {
            ASSERT_EQ(GetZipEntry(zip, i, &info), ZIP_OK);
            std::string name = TarvikTestEnv::Narrow(info.name);
            // Extraction goes to a file named by the entry's number, so folders or climbing parts
            // in the entry name have no effect here.
            const std::string extracted = unpacked + "/" + std::to_string(i);
            ASSERT_EQ(ExtractZipEntry(zip, i, TarvikTestEnv::Widen(extracted)), ZIP_OK);
            std::string content = ReadFileBytes(extracted);
            // Both arguments are references, so whatever edit leaves in them is what the new
            // archive gets; an entry it doesn't touch is carried over with its name and content.
            edit(name, content);
            entries.push_back(histbuild::ZipEntrySpec{name, content, true});
        }
        // The new archive replaces the old one at the same path, so the old one is closed before
        // writing starts. By then every entry's content is in memory.
        CloseZipArchive(zip);
        ASSERT_TRUE(histbuild::WriteZipPackage(path, entries));
    }

    // Counts RewriteZip calls within one test and gives each its folder number.
    int m_rewrites = 0;
};

TEST_F(DispatcherRunTest, ARunFetchesEveryWantedFileWritesItAndFinishes) {
    Publish(Sample(12));
    StartDispatcher();
    // The finish post is the signal that the run is over; the counts and files below are read only
    // after it.
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));

    ExpectSampleStored(12);
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 1);
    EXPECT_EQ(m_server.GetRequestCount("/exright_index"), 1);
    EXPECT_EQ(FileRequests(), 9);
    // The finish record holds the local date, which the fake clock fixes at 15 December 2026.
    EXPECT_EQ(ReadFileBytes(DataDir() + "record_finish.dat"), "20261215");
    EXPECT_TRUE(std::filesystem::exists(TarvikTestEnv::Narrow(GetTodayKLIndexPath())));
    EXPECT_TRUE(std::filesystem::exists(TarvikTestEnv::Narrow(GetTodayExrIndexPath())));

    // Progress: import first, K-line files rising to at most 100 %, the finish last.
    const std::vector<ProgressPost> posts = m_sink.Posts();
    // Must be an ASSERT: front() and back() on an empty vector are undefined.
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front().state, HistDataDisp_ImportHistData);
    EXPECT_EQ(posts.front().wParam, 0u);
    EXPECT_EQ(posts.back().state, HistDataDisp_TodayFinish);
    EXPECT_EQ(posts.back().wParam, 10000u);
    // Progress counts in hundredths of a percent, so 10000 is 100 %.
    unsigned last = 0;
    int klPosts = 0;
    for (const ProgressPost& post : posts) {
        EXPECT_EQ(post.message, WM_HISTDATA_PROGRESS);
        EXPECT_LE(post.wParam, 10000u);
        if (post.state != HistDataDisp_DownloadKLStock) continue;
        // One of the six K-line files is worth 10000 / 6 = 1666. After a post of 5000 the next may
        // be as low as 3334. The allowance is added to the left side because the values are
        // unsigned and last - 1666 would wrap while last is small.
        EXPECT_GE(post.wParam + 10000 / 6, last) << "K-line progress only falls back by a pending job";
        last = post.wParam;
        ++klPosts;
    }
    // Six K-line files must give at least one post each; more are allowed.
    EXPECT_GE(klPosts, 6);
    EXPECT_TRUE(HasLogLine("HistDataDisp_TodayFinish"));
}

TEST_F(DispatcherRunTest, AFinishedRunRestartsAfter30sAndAPauseAndFetchesNothingNew) {
    Publish(Sample(5));
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    // Taken before the restart, so the second run's requests can be told from the first run's.
    const int filesBefore = FileRequests();

    // Ticks in state 6 without time passing: no restart.
    uint64_t ticks = 0;
    // The condition counts its own evaluations, which lets five ticks go by without touching the
    // clock.
    ASSERT_TRUE(WaitFor([&] { return ++ticks >= 5; }));
    EXPECT_EQ(m_dispatcher->GetState(), HistDataDisp_TodayFinish);
    EXPECT_TRUE(m_clock.Sleeps().empty());

    // One millisecond past the 30 s delay. The random pause comes after this delay and shows up in
    // Sleeps().
    m_clock.Advance(30001);
    ASSERT_TRUE(WaitFor([&] { return !m_clock.Sleeps().empty(); }));
    const uint32_t pause = m_clock.Sleeps().front();
    // The pause is a whole number of seconds from 1 to 30. The fake clock returns from it at once
    // but moves its time on by that amount.
    EXPECT_GE(pause, 1000u);
    EXPECT_LE(pause, 30000u);
    EXPECT_EQ(pause % 1000, 0u);

    // The second run: indexes are under an hour old and already loaded, every file is recorded.
    ASSERT_TRUE(WaitFor([&] {
        // The first run's finish post is still in the sink, so waiting for just any finish post
        // would succeed at once. The second run is over when the count reaches two.
        const std::vector<ProgressPost> posts = m_sink.Posts();
        return std::count_if(posts.begin(), posts.end(),
                             [](const ProgressPost& p) { return p.state == HistDataDisp_TodayFinish; }) == 2;
    }));
    EXPECT_EQ(FileRequests(), filesBefore);
    // The delay and the pause together add at most 60 s to the Unix time, far below the hour after
    // which an index is fetched again.
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 1);
    EXPECT_EQ(m_server.GetRequestCount("/exright_index"), 1);
    ExpectSampleStored(5);

    // An hour later the index files are stale: both are fetched again at the next restart.
    m_clock.AdvanceWallClock(3600);
    ASSERT_TRUE(PassRestartDelay());
    ASSERT_TRUE(WaitFor([&] { return m_server.GetRequestCount("/exright_index") == 2; }));
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 2);
}

TEST_F(DispatcherRunTest, OutsideTheWindowNothingIsTouchedUntilItOpens) {
    Publish(Sample(3));
    WriteSettings("0900", "1000");
    // One minute past the end, set before the start so that the first tick already falls outside
    // the window. The local time does not follow Advance(), so the window cannot open by itself.
    m_clock.SetLocalClock(10, 1);
    StartDispatcher();
    uint64_t ticks = 0;
    // Ten ticks give the dispatcher the chance to do something; the checks after them show that it
    // did not.
    ASSERT_TRUE(WaitFor([&] { return ++ticks >= 10; }));
    EXPECT_TRUE(m_sink.Posts().empty());
    EXPECT_EQ(m_server.GetRequests().size(), 0u);
    // Even the import folder is not created while the window is closed.
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "ImportDataDir"));
    EXPECT_EQ(m_dispatcher->GetState(), HistDataDisp_Idle);

    m_clock.SetLocalClock(10, 0);  // the end is inclusive
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    ExpectSampleStored(3);
}

// Calls IsInDownloadTimeRange directly, without a dispatcher. When the start is greater than the
// end, as in 2330 to 0100, the window runs over midnight: 23:45 lies after the start and 0:30
// before the end, so both are inside, while 12:00 is neither.
TEST(DownloadTimeRangeTest, BoundsAreInclusiveAndAWindowMayCrossMidnight) {
    TarvikTestEnv env;
    const struct {
        const char* start;
        const char* end;
        int hour, minute;
        bool inside;
    } cases[] = {
        {"0900", "1000", 9, 0, true},   {"0900", "1000", 10, 0, true},  {"0900", "1000", 8, 59, false},
        {"0900", "1000", 10, 1, false}, {"2330", "0100", 23, 45, true}, {"2330", "0100", 0, 30, true},
        {"2330", "0100", 1, 0, true},   {"2330", "0100", 12, 0, false}, {"2330", "0100", 1, 1, false},
    };
    for (const auto& c : cases) {
        // The settings file is rewritten for each case, so the range check has to see new settings
        // on its next call.
        env.WriteIni(std::string("[pluginhost]\r\ndownload_hist_enable=1\r\ndownload_hist_time_start=") +
                     c.start + "\r\ndownload_hist_time_end=" + c.end + "\r\n");
        platform::LocalTime now;
        now.wHour = static_cast<uint16_t>(c.hour);
        now.wMinute = static_cast<uint16_t>(c.minute);
        EXPECT_EQ(IsInDownloadTimeRange(now), c.inside)
            << c.start << "-" << c.end << " " << c.hour << ":" << c.minute;
    }
    // The range 0 to 2359 covers the whole day, so only the switch download_hist_enable=0 can make
    // the result false.
    env.WriteIni(
        "[pluginhost]\r\ndownload_hist_enable=0\r\ndownload_hist_time_start=0\r\ndownload_hist_time_end="
        "2359\r\n");
    EXPECT_FALSE(IsInDownloadTimeRange(platform::LocalTime{}));
}

TEST_F(DispatcherRunTest, AWrapPackageInTheImportFolderIsImportedAndRecorded) {
    const histbuild::CDataSet dataSet = Sample(7);
    // The server offers the same files as the package, so a file the import missed would be
    // downloaded and show in FileRequests().
    Publish(dataSet);
    std::filesystem::create_directories(DataDir() + "ImportDataDir");
    std::string error;
    ASSERT_TRUE(dataSet.WriteWrapPackage(DataDir() + "ImportDataDir/wrap_a.zip", "20261215",
                                         m_server.GetBaseUrl(), error))
        << error;
    // A package already named in the record is left alone, whatever it holds.
    ASSERT_TRUE(dataSet.WriteWrapPackage(DataDir() + "ImportDataDir/wrap_old.zip", "20261215",
                                         m_server.GetBaseUrl(), error));
    // The record has a blank line after the old name. The import must cope with it and append to
    // the file rather than rewrite it, as the comparison below shows.
    WriteFileBytes(DataDir() + "record_import.dat", "wrap_old.zip\n\n");
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));

    ExpectSampleStored(7);
    EXPECT_EQ(FileRequests(), 0) << "every stock file came from the package";
    EXPECT_EQ(ReadFileBytes(DataDir() + "record_import.dat"), "wrap_old.zip\n\nwrap_a.zip\n");
    // The import has to report its own 100 %, separately from the finish post.
    EXPECT_TRUE(m_sink.HasPost(10000, HistDataDisp_ImportHistData));
    EXPECT_TRUE(HasLogLine("import wrap zip finish, file=wrap_a.zip"));
    // Temporary files used while importing must be gone from the cache by the time the run
    // finishes.
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "DownloadCache"))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace

namespace {

// The test clock, but its pause really waits on the exit event, as the program's clock does.
class RealPauseClock : public FakeDispatchClock {
public:
    // Returns true when the full pause has passed and false when the exit event ended it.
    // m_pausing is set before the wait, so a test can act while the pause is under way. This
    // override neither records the pause nor moves the fake time.
    bool Sleep(uint32_t ms, const CManualResetEvent& exitEvent) override {
        m_pausing.Set();
        return !exitEvent.Wait(static_cast<int>(ms));
    }
    CManualResetEvent m_pausing;
};

// Builds its own server, settings and clock because it needs RealPauseClock and has to choose the
// moment when the dispatcher is destroyed.
TEST(DispatcherPauseTest, ThePauseAfterAFinishedRunEndsAtOnceForTheExit) {
    TarvikTestEnv env;
    InitHistLog();
    histserver::CHistDataServer server(env.Root() + "/server");
    ASSERT_TRUE(server.Start());
    std::string error;
    histbuild::SampleOptions options;
    options.barsPerFile = 2;
    ASSERT_TRUE(
        histbuild::MakeSampleDataSet(options).Write(env.Root() + "/server", server.GetBaseUrl(), error));
    // Only day lines of one market are wanted, which keeps the run before the pause short.
    env.WriteIni(
        "[pluginhost]\r\ndownload_hist_enable=1\r\ndownload_hist_time_start=0\r\ndownload_hist_time_end=2359"
        "\r\ndownload_kline_type=day\r\ndownload_market=hk\r\nhist_data_server_url=" +
        server.GetBaseUrl() + "\r\n");
    // The clock and the sink are declared before the dispatcher, which is given pointers to them,
    // so they outlive it on every way out of the test.
    RealPauseClock clock;
    RecordingProgressSink sink;
    auto dispatcher = std::make_unique<CHistDataDispatcher>(&clock);
    dispatcher->SetProgressWindow(&sink, WM_HISTDATA_PROGRESS);
    dispatcher->SetEnabled(true);
    ASSERT_TRUE(dispatcher->WaitForTickCondition(
        [&] { return sink.HasPost(10000, HistDataDisp_TodayFinish); }, 60000));
    // Three more ticks pass after the finish post, so the clock is moved only when the dispatcher
    // is already ticking in its finished state.
    uint64_t ticks = 0;
    ASSERT_TRUE(dispatcher->WaitForTickCondition([&] { return ++ticks >= 3; }, 60000));
    clock.Advance(30001);
    // Without this wait the dispatcher could be destroyed before its pause began, and the timing
    // would prove nothing.
    ASSERT_TRUE(clock.m_pausing.Wait(60000));

    const auto start = std::chrono::steady_clock::now();
    // Destroying the dispatcher must wake the pausing thread through the exit event and wait for
    // it to end. The limit of 900 ms lies below the shortest pause of 1000 ms.
    dispatcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900))
        << "the shortest pause is 1 s: the exit did not wait for it";
    server.Stop();
}

TEST_F(DispatcherRunTest, TheWindowClosingDuringARunIdlesAndTheNextOpeningContinuesTheLists) {
    Publish(Sample(3));
    // The server holds back this file's body until ReleaseSlowBodies(), which keeps the first
    // download open while the window is changed.
    m_server.SetFault("/files/cn_5min_600123.zip", histserver::Fault::SlowBody);  // the first in the list
    StartDispatcher();
    // Makes sure the download is really under way; closing the window earlier would test an idle
    // dispatcher instead.
    ASSERT_TRUE(m_server.WaitForSlowBodyStarted(std::chrono::seconds(60)));
    WriteSettings("0000", "1100");
    // 11:30 lies past the new end of 11:00. The window is closed before the body is released, so
    // the download ends outside it.
    m_clock.SetLocalClock(11, 30);
    m_server.ReleaseSlowBodies();
    ASSERT_TRUE(WaitForState(HistDataDisp_Idle));
    // Polled, since storing the file may still be going on when the state is already idle.
    ASSERT_TRUE(WaitFor([&] { return KLRecords().size() == 1; })) << "the finished download is still stored";
    // The other eight files must not be requested while the window is closed.
    EXPECT_EQ(FileRequests(), 1);

    m_server.ClearFaults();
    // 10:00 is inside 0000 to 1100, so the run can go on.
    m_clock.SetLocalClock(10, 0);
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_EQ(m_server.GetRequestCount("/files/cn_5min_600123.zip"), 1) << "the old list went on after it";
    // One request from before the closing and eight after it. A list begun afresh would ask for
    // the first file again and give ten.
    EXPECT_EQ(FileRequests(), 9);
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 1);
    ExpectSampleStored(3);
}

TEST_F(DispatcherRunTest, AWrapPackageWithABrokenStockFileIsNotRecordedAndIsExaminedAgain) {
    histbuild::CDataSet dataSet = Sample(4);
    std::filesystem::create_directories(DataDir() + "ImportDataDir");
    std::string error;
    ASSERT_TRUE(dataSet.WriteWrapPackage(DataDir() + "ImportDataDir/wrap.zip", "20261215",
                                         m_server.GetBaseUrl(), error));
    // Rewrite the package with one stock file replaced by bytes that are no zip archive.
    RewriteZip(DataDir() + "ImportDataDir/wrap.zip", [](std::string& name, std::string& content) {
        if (name == "hk_day_01234.zip") content = "not a zip archive";
    });
    // RewriteZip's assertions end only that function, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    WriteSettings("0000", "2359", "day|min5", "none");  // nothing wanted from the server
    // With an empty data set on the server and no market wanted, every stored row must come from
    // the package.
    Publish(histbuild::CDataSet());

    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_TRUE(HasLogLine("import zip kline item(hk_day_01234.zip) failed"));
    // Passes when the record file does not exist and also when it is empty. The file is read only
    // if it exists.
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "record_import.dat") &&
                 !ReadFileBytes(DataDir() + "record_import.dat").empty());
    // One broken stock file does not stop the others: the expected list is the full one without
    // that name.
    std::vector<std::string> expected = kSampleKLFiles;
    expected.erase(std::find(expected.begin(), expected.end(), "hk_day_01234.zip"));
    EXPECT_EQ(KLRecords(), expected);
    EXPECT_EQ(ExrRecords(), kSampleExrFiles);
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_min5_65.db", "KLData"), 4);
    // The broken file was the only source of this database, so CountRows gives -1 rather than a
    // row count.
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_day_1.db", "KLData"), -1);

    // The next run examines the package again: the stored files are skipped, the broken one fails again.
    ASSERT_TRUE(PassRestartDelay());
    ASSERT_TRUE(WaitFor([&] {
        // Pending log lines are flushed before each look at the log, else the second failure might
        // not be seen. Two lines mean one failure per run.
        FlushHistLog();
        return m_env.LogLinesEndingWith("import zip kline item(hk_day_01234.zip) failed").size() == 2;
    }));
    // The parse of a good file from the same package is logged once over both runs, which shows
    // that the second run skipped it.
    EXPECT_EQ(m_env
                  .LogLinesEndingWith(
                      "LoadKLStockFile() finish, file=hk_5min_01234.zip, bucket stat\xEF\xBC\x9Atotal=1")
                  .size(),
              1u);
}

// Data files of one stock file under folder, climbing or absolute entry names.
class StockEntryNameTest : public DispatcherRunTest, public ::testing::WithParamInterface<const char*> {};

// The prefix goes before the names inside one stock file, which itself sits inside the wrap
// package. The import must still parse the data and must not let those names decide where it
// writes.
TEST_P(StockEntryNameTest, TheStockFileIsWrittenAndNothingIsLeftInTheCacheOrOutsideIt) {
    histbuild::CDataSet dataSet = Sample(4);
    std::filesystem::create_directories(DataDir() + "ImportDataDir");
    std::string error;
    ASSERT_TRUE(dataSet.WriteWrapPackage(DataDir() + "ImportDataDir/wrap.zip", "20261215",
                                         m_server.GetBaseUrl(), error));
    const std::string stockFile = m_env.Root() + "/hk_day_01234.zip";
    const std::string prefix = GetParam();
    // The outer call finds the stock file in the package. It is saved to disk because RewriteZip
    // works on paths, rewritten by a nested call that adds the prefix to every inner name, and
    // read back as the entry's new content.
    RewriteZip(DataDir() + "ImportDataDir/wrap.zip", [&](std::string& name, std::string& content) {
        if (name != "hk_day_01234.zip") return;
        WriteFileBytes(stockFile, content);
        RewriteZip(stockFile, [&](std::string& inner, std::string&) { inner = prefix + inner; });
        content = ReadFileBytes(stockFile);
    });
    // Covers the nested call as well, since a fatal failure there also marks the whole test.
    if (HasFatalFailure()) return;
    WriteSettings("0000", "2359", "day|min5", "none");
    Publish(histbuild::CDataSet());

    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_EQ(KLRecords(), kSampleKLFiles);
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_day_1.db", "KLData"), 4);
    // The names are collected first, so a failure prints what was left behind instead of just a
    // count.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "DownloadCache"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>());
    // Walks files and folders alike. The helper's own folders carry only numbers, so a name with
    // "escaped" can come only from a prefix that was followed when writing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_env.Root()))
        EXPECT_EQ(entry.path().filename().string().find("escaped"), std::string::npos) << entry.path();
}

// A plain subfolder, a climb out of the folder, an absolute path, a climb with backslashes, and
// one that goes down one level and up three, ending two levels above its start.
INSTANTIATE_TEST_SUITE_P(Names, StockEntryNameTest,
                         ::testing::Values("sub/deeper/", "../../escaped/", "/escaped_abs/",
                                           "..\\..\\escaped\\", "sub/../../../escaped_climb/"));

}  // namespace
