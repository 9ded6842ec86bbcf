// Faults during a run: failed downloads and their retries, the sixth failure in a row, the server down for a
// while, a stock file whose MD5 does not match, a database locked by another process, exit during a download.

#include <chrono>

#include "support/DatabaseLocker.h"
#include "support/FileBytes.h"
#include "tarvik_dispatch/DispatchTestWorld.h"

namespace {

using std::chrono::steady_clock;

class DispatcherFaultTest : public DispatchTestWorld {
protected:
    // Waits for the n-th failure in a row, which leaves a retry pending.
    bool WaitForFailure(int n) {
        return WaitFor(
            [&] { return m_dispatcher->GetFailureCount() == n && m_dispatcher->IsRetryPending(); });
    }

    // Every K-line database of the sample holds all of its rows or none, and every recorded file is whole.
    void ExpectNoHalfWrittenBatch(int bars) {
        const std::map<std::string, std::string> dbOf = {
            {"hk_day_01234.zip", "hist_hk/hknor_kl_day_1.db"},
            {"hk_5min_01234.zip", "hist_hk/hknor_kl_min5_65.db"},
            {"us_day_VRNX.zip", "hist_us/us_kl_day_0.db"},
            {"us_5min_VRNX.zip", "hist_us/us_kl_min5_130.db"},
            {"cn_day_600123.zip", "hist_cn/cn_kl_day_1.db"},
            {"cn_5min_600123.zip", "hist_cn/cn_kl_min5_39.db"},
        };
        for (const auto& [file, db] : dbOf) {
            const int64_t rows = CountRows(db, "KLData");
            EXPECT_TRUE(rows <= 0 || rows == bars) << db << " holds " << rows;
        }
        for (const std::string& recorded : KLRecords())
            EXPECT_EQ(CountRows(dbOf.at(recorded), "KLData"), bars)
                << recorded << " recorded but not written";
    }
};

// Failures in a row on the K-line index, then the server answers again.
class RetryLimitTest : public DispatcherFaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(RetryLimitTest, FailedDownloadsAreRetriedAfter30sUpToTheSixth) {
    const int failures = GetParam();
    Publish(Sample(4));
    m_server.SetFault("/data_index", histserver::Fault::Unavailable);
    StartDispatcher();
    for (int n = 1; n <= std::min(failures, 5); ++n) {
        ASSERT_TRUE(WaitForFailure(n)) << n;
        if (n == 1) {
            // Exactly 30 s is not enough: nothing is fetched while the retry waits.
            const int requests = m_server.GetRequestCount("/data_index");
            m_clock.Advance(30000);
            uint64_t ticks = 0;
            ASSERT_TRUE(WaitFor([&] { return ++ticks >= 5; }));
            EXPECT_EQ(m_server.GetRequestCount("/data_index"), requests);
            EXPECT_TRUE(m_dispatcher->IsRetryPending());
            m_clock.Advance(1);
        } else {
            m_clock.Advance(30001);
        }
        if (n == failures) m_server.ClearFaults();
    }
    if (failures <= 5) {
        ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
        EXPECT_EQ(m_dispatcher->GetFailureCount(), 0);
        EXPECT_EQ(KLRecords(), kSampleKLFiles);
        return;
    }
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFailStoped));
    EXPECT_EQ(m_dispatcher->GetState(), HistDataDisp_TodayFailStoped);
    EXPECT_FALSE(m_dispatcher->IsRetryPending());
    EXPECT_TRUE(HasLogLine("reached download fail limits"));
    // The failed state lasts: time passing starts nothing.
    const size_t requests = m_server.GetRequests().size();
    m_clock.Advance(120000);
    uint64_t ticks = 0;
    ASSERT_TRUE(WaitFor([&] { return ++ticks >= 5; }));
    EXPECT_EQ(m_server.GetRequests().size(), requests);
    EXPECT_EQ(m_dispatcher->GetState(), HistDataDisp_TodayFailStoped);
}

INSTANTIATE_TEST_SUITE_P(Failures, RetryLimitTest, ::testing::Values(1, 5, 6));

TEST_F(DispatcherFaultTest, TheServerDownForAWhileIsRetriedUntilItAnswers) {
    Publish(Sample(4));
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    const int port = m_server.GetPort();
    m_server.Stop();

    // The next run (an hour later, so the indexes are fetched again) meets a closed port twice.
    m_clock.AdvanceWallClock(3600);
    ASSERT_TRUE(PassRestartDelay());
    ASSERT_TRUE(WaitForFailure(1));
    m_clock.Advance(30001);
    ASSERT_TRUE(WaitForFailure(2));
    ASSERT_TRUE(m_server.Start(port));
    m_clock.Advance(30001);
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<ProgressPost> posts = m_sink.Posts();
        return std::count_if(posts.begin(), posts.end(), [](const ProgressPost& p) {
                   return p.state == HistDataDisp_TodayFinish && p.wParam == 10000;
               }) == 2;
    }));
    EXPECT_EQ(m_dispatcher->GetFailureCount(), 0);
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 2) << "fetched again on the restarted server";
    EXPECT_EQ(m_server.GetRequestCount("/exright_index"), 2);
}

TEST_F(DispatcherFaultTest, AStockFileWithAWrongMd5FailsTheDayAndIsNotRecorded) {
    Publish(Sample(4));
    // Same size, other bytes: the index's MD5 no longer matches.
    const std::string served = ServerRoot() + "/files/hk_day_01234.zip";
    std::string bytes = ReadFileBytes(served);
    bytes[bytes.size() / 2] ^= 0x5A;
    WriteFileBytes(served, bytes);
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFailStoped));

    EXPECT_TRUE(HasLogLine("check code mismatched"));
    EXPECT_TRUE(HasLogLine("LoadKLStockFile() failed."));
    // Download order is by UpdateTime, then name: the three before it are stored and recorded.
    EXPECT_EQ(KLRecords(),
              (std::vector<std::string>{"cn_5min_600123.zip", "cn_day_600123.zip", "hk_5min_01234.zip"}));
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "hist_hk/hknor_kl_day_1.db"));
    EXPECT_EQ(m_server.GetRequestCount("/exright_index"), 0);
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "DownloadCache"))
        EXPECT_NE(entry.path().extension(), ".dat") << entry.path();
}

TEST_F(DispatcherFaultTest, ADatabaseLockedForAMomentIsWaitedForAndWritten) {
    Publish(Sample(6));
    std::filesystem::create_directories(DataDir() + "hist_hk");
    DatabaseLocker locker(DataDir() + "hist_hk/hknor_kl_day_1.db");
    ASSERT_TRUE(locker.IsHeld());
    StartDispatcher();
    // The files on the other writers are written meanwhile.
    ASSERT_TRUE(WaitFor([&] { return KLRecords().size() == 5; }));
    EXPECT_FALSE(m_sink.HasPost(10000, HistDataDisp_TodayFinish));
    locker.Release();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_day_1.db", "KLData"), 6);
    EXPECT_EQ(KLRecords(), kSampleKLFiles);
    FlushHistLog();
    EXPECT_TRUE(m_env.LogLinesEndingWith("db_open_failed").empty());
    for (const std::string& line : m_env.LogLines())
        EXPECT_EQ(line.find("excpetion"), std::string::npos) << line;
}

TEST_F(DispatcherFaultTest, ExitDuringADownloadEndsPromptlyAndLeavesConsistentDatabases) {
    Publish(Sample(8));
    m_server.SetFault("/files/hk_day_01234.zip", histserver::Fault::SlowBody);
    StartDispatcher();
    ASSERT_TRUE(m_server.WaitForSlowBodyStarted(std::chrono::seconds(60)));

    const auto start = steady_clock::now();
    m_dispatcher.reset();
    const auto took = steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << "the request is aborted, no limit is reached";

    ExpectNoHalfWrittenBatch(8);
    const std::vector<std::string> recorded = KLRecords();
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), "hk_day_01234.zip"), 0);
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_day_1.db", "KLData"), -1) << "never opened";

    // The next start fetches what was missing and completes the store.
    m_server.ClearFaults();
    m_server.ReleaseSlowBodies();
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_EQ(KLRecords(), kSampleKLFiles);
    ExpectNoHalfWrittenBatch(8);
}

}  // namespace
