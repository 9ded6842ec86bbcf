/*
 * Sets up what a dispatcher test needs: a temporary data folder, a local server with a data set, a
 * clock the test moves by hand and a sink that keeps the progress posts. A test publishes a data
 * set, starts the dispatcher, waits for a state or a post, and then examines the databases,
 * records, requests and log. SetUp starts the server before writing the settings, because they
 * contain its address. The waits go through the dispatcher, so StartDispatcher must come before
 * them.
 */
#pragma once
// One dispatcher in a private world: settings with the window open and the fixture server's address, a
// served data set, a test clock and a dialog stand-in that records the progress posts.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataDispatcher.h"
#include "tarvik/core/HistDataProgressSink.h"
#include "tarvik_dispatch/FakeDispatchClock.h"
#include "tools/histdata-builder/DataSet.h"
#include "tools/histdata-builder/SampleDataSet.h"
#include "tools/histdata-server/HistDataServer.h"

struct ProgressPost {
    unsigned message;
    unsigned wParam;
    long state;
};

// The lock lets posts arrive on one thread while a test reads them on another.
class RecordingProgressSink : public IHistDataProgressSink {
public:
    void PostHistDataMessage(unsigned message, unsigned wParam, long lParam) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posts.push_back(ProgressPost{message, wParam, lParam});
    }
    std::vector<ProgressPost> Posts() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_posts;
    }
    bool HasPost(unsigned wParam, long state) {
        // Posts() takes the lock and returns a copy, so HasPost must not hold the lock itself:
        // std::mutex is not recursive.
        for (const ProgressPost& post : Posts()) {
            if (post.wParam == wParam && post.state == state) return true;
        }
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<ProgressPost> m_posts;
};

class DispatchTestWorld : public ::testing::Test {
protected:
    // Real time, an upper limit for a hung test; the delays of the dispatcher itself run on
    // m_clock.
    static constexpr int kWaitMs = 60000;

    void SetUp() override {
        InitHistLog();
        ASSERT_TRUE(m_server.Start());
        WriteSettings("0000", "2359");
    }
    void TearDown() override {
        // The dispatcher goes first, so it does not meet a stopped server and log failures during
        // teardown.
        m_dispatcher.reset();
        m_server.Stop();
    }

    void WriteSettings(const std::string& start, const std::string& end,
                       const std::string& types = "day|min5", const std::string& markets = "hk|us|cn") {
        // This replaces the whole file, so settings not named here are absent.
        m_env.WriteIni("[pluginhost]\r\ndownload_hist_enable=1\r\ndownload_hist_time_start=" + start +
                       "\r\ndownload_hist_time_end=" + end + "\r\ndownload_kline_type=" + types +
                       "\r\ndownload_market=" + markets +
                       "\r\nhist_data_server_url=" + m_server.GetBaseUrl() + "\r\n");
    }

    void Publish(const histbuild::CDataSet& dataSet) {
        // Files of an earlier data set would otherwise still be served next to the new ones.
        std::filesystem::remove_all(ServerRoot());
        std::string error;
        ASSERT_TRUE(dataSet.Write(ServerRoot(), m_server.GetBaseUrl(), error)) << error;
    }

    static histbuild::CDataSet Sample(int bars = 10) {
        histbuild::SampleOptions options;
        options.barsPerFile = bars;
        return histbuild::MakeSampleDataSet(options);
    }

    void StartDispatcher() {
        // To restart, reset m_dispatcher first: the assignment builds the new dispatcher before it
        // destroys the old one, and two would run on the same data for a moment.
        m_dispatcher = std::make_unique<CHistDataDispatcher>(&m_clock);
        // The sink is attached before enabling so that the first posts are recorded too.
        m_dispatcher->SetProgressWindow(&m_sink, WM_HISTDATA_PROGRESS);
        m_dispatcher->SetEnabled(true);
    }

    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
        return m_dispatcher->WaitForTickCondition(condition, timeoutMs);
    }
    bool WaitForState(int state) {
        return WaitFor([&] { return m_dispatcher->GetState() == state; });
    }
    // State 6 or 7 have been posted (every pending write is done by then).
    bool WaitForPostedState(int state) {
        return WaitFor([&] { return m_sink.HasPost(10000, state); });
    }

    // In state 6: lets a few ticks note the finish, then moves the clock past the 30 s restart delay.
    bool PassRestartDelay() {
        uint64_t ticks = 0;
        // The condition counts its own evaluations and holds at the third.
        if (!WaitFor([&] { return ++ticks >= 3; })) return false;
        // One millisecond over 30000, because the delay has to be exceeded, not just reached.
        m_clock.Advance(30001);
        return true;
    }

    // Must stay the same folder as in the initializer of m_server, or Publish would write where
    // nothing is served.
    std::string ServerRoot() const { return m_env.Root() + "/server"; }
    std::string DataDir() const { return m_env.DefaultDataDir(); }

    int64_t CountRows(const std::string& file, const char* table) const {
        return CountTableRows(DataDir() + file, table);
    }

    // file_name values of a record database.
    std::vector<std::string> Records(const char* file, const char* table) const {
        // Sorted by name, so results compare directly with the kSample lists and do not depend on
        // download order.
        return SqliteRows(DataDir() + file,
                          std::string("SELECT file_name FROM ") + table + " ORDER BY file_name");
    }
    std::vector<std::string> KLRecords() const {
        return Records("record_download_kl_v2.db", "kl_download_record");
    }
    std::vector<std::string> ExrRecords() const {
        return Records("record_download_exr_v2.db", "exr_download_record");
    }

    int FileRequests() const {
        int count = 0;
        // rfind with position 0 matches at the start alone, so this is a prefix test:
        // "/files/x.zip" counts, "/data_index" does not.
        for (const histserver::RecordedRequest& request : m_server.GetRequests())
            count += request.path.rfind("/files/", 0) == 0 ? 1 : 0;
        return count;
    }

    bool HasLogLine(const std::string& tail) {
        FlushHistLog();
        return !m_env.LogLinesEndingWith(tail).empty();
    }

    // The member order matters: m_server takes its folder from m_env, and m_dispatcher comes last
    // so that it is destroyed before the clock and the sink it points to.
    TarvikTestEnv m_env;
    histserver::CHistDataServer m_server{m_env.Root() + "/server"};
    FakeDispatchClock m_clock;
    RecordingProgressSink m_sink;
    std::unique_ptr<CHistDataDispatcher> m_dispatcher;
};

// Kept in the byte order that ORDER BY file_name yields, with "5min" before "day"; a new entry
// must be put in its sorted place.
inline const std::vector<std::string> kSampleKLFiles = {"cn_5min_600123.zip", "cn_day_600123.zip",
                                                        "hk_5min_01234.zip",  "hk_day_01234.zip",
                                                        "us_5min_VRNX.zip",   "us_day_VRNX.zip"};
inline const std::vector<std::string> kSampleExrFiles = {"cn_600123.zip", "hk_01234.zip", "us_VRNX.zip"};
