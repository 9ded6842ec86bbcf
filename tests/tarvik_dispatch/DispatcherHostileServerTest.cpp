// A server that answers what no program should keep: a header line of tens of kilobytes, an index answer
// that never ends, a stock file longer than its index says, a stock file that inflates to a gigabyte. Each
// is a failed download on the retry path or a damaged stock file, and the run goes on as for any other
// failure once the server behaves.

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>

#include "tarvik/core/HistDataPaths.h"
#include "tarvik/core/WinHttpClient.h"
#include "tarvik_dispatch/DispatchTestWorld.h"

namespace {

constexpr int64_t kIndexBound = int64_t{128} << 20;
// What the kernel's socket buffers may take from the server before the client's close reaches it.
constexpr int64_t kSocketSlack = int64_t{32} << 20;
const std::string kExpandingPackage = "hk_day_01234.zip";
const std::string kExpandingEntry = "hk_day_01234_0.dat";  // where its one entry would be extracted
// The stock files that the sample fetches before that one (by UpdateTime, then name).
const std::vector<std::string> kFetchedBefore = {"cn_5min_600123.zip", "cn_day_600123.zip",
                                                 "hk_5min_01234.zip"};

class DispatcherHostileServerTest : public DispatchTestWorld {
protected:
    bool WaitForFirstFailure() {
        return WaitFor(
            [&] { return m_dispatcher->GetFailureCount() == 1 && m_dispatcher->IsRetryPending(); });
    }

    // The server mends its ways; the retry 30 s later fetches the rest, and the run finishes.
    void ExpectTheRetryToFinishTheRun() {
        m_server.ClearFaults();
        m_clock.Advance(30001);
        ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
        EXPECT_EQ(m_dispatcher->GetFailureCount(), 0);
        EXPECT_EQ(KLRecords(), kSampleKLFiles);
        EXPECT_EQ(ExrRecords(), kSampleExrFiles);
    }

    std::string DownloadFailedLine(int error, const std::string& file) {
        return "download failed, error=" + std::to_string(error) + ", status=, file=" + file;
    }

    static std::string IndexName() {
        const std::string path = TarvikTestEnv::Narrow(GetTodayKLIndexPath());
        return path.substr(path.rfind('/') + 1);
    }
};

struct HostileIndexCase {
    const char* label;
    std::function<void(histserver::CHistDataServer&)> misbehave;
    int error;
    bool streamed;  // the answer is a body without end, or announced as one
    int64_t leastStreamedBytes;
};

void PrintTo(const HostileIndexCase& hostile, std::ostream* out) {
    *out << hostile.label;
}

class HostileIndexAnswerTest : public DispatcherHostileServerTest,
                               public ::testing::WithParamInterface<HostileIndexCase> {};

TEST_P(HostileIndexAnswerTest, IsAFailedDownloadThatKeepsNothingAndIsRetried) {
    const HostileIndexCase& hostile = GetParam();
    Publish(Sample(4));
    hostile.misbehave(m_server);
    StartDispatcher();
    ASSERT_TRUE(WaitForFirstFailure());

    EXPECT_TRUE(HasLogLine(DownloadFailedLine(hostile.error, IndexName())));
    const std::string indexPath = TarvikTestEnv::Narrow(GetTodayKLIndexPath());
    EXPECT_FALSE(std::filesystem::exists(indexPath));
    EXPECT_FALSE(std::filesystem::exists(indexPath + ".part"));
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 1) << "one attempt: the server would answer the same";
    if (hostile.streamed) {
        ASSERT_TRUE(m_server.WaitForStreamedBodies(1, std::chrono::seconds(60)));
        const int64_t sent = m_server.GetStreamedBodies()[0].bytes;
        EXPECT_GE(sent, hostile.leastStreamedBytes);
        EXPECT_LT(sent, kIndexBound + kSocketSlack);
    }
    ExpectTheRetryToFinishTheRun();
    EXPECT_EQ(m_server.GetRequestCount("/data_index"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileIndexAnswerTest,
    ::testing::Values(HostileIndexCase{"ASetCookieOf50000Characters",
                                       [](histserver::CHistDataServer& server) {
                                           server.SetHeader("/data_index", "Set-Cookie",
                                                            std::string(50000, 'c'));
                                       },
                                       WinHttpClient::kErrorHeaderTooLong, false, 0},
                      HostileIndexCase{"ALocationOf90000DigitsOnA200",
                                       [](histserver::CHistDataServer& server) {
                                           server.SetHeader("/data_index", "Location",
                                                            std::string(90000, '7'));
                                       },
                                       WinHttpClient::kErrorHeaderTooLong, false, 0},
                      HostileIndexCase{"AChunkedBodyWithoutEnd",
                                       [](histserver::CHistDataServer& server) {
                                           server.SetFault("/data_index", histserver::Fault::EndlessBody);
                                       },
                                       WinHttpClient::kErrorBodyTooLarge, true, kIndexBound},
                      HostileIndexCase{"ABodyAnnouncedAs4GiB",
                                       [](histserver::CHistDataServer& server) {
                                           server.SetFault("/data_index", histserver::Fault::HugeBody);
                                       },
                                       WinHttpClient::kErrorBodyTooLarge, true, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DispatcherHostileServerTest, AStockFileLongerThanItsIndexSaysIsRefusedAndRetried) {
    Publish(Sample(4));
    m_server.SetFault("/files/" + kExpandingPackage, histserver::Fault::WrongSize);  // one byte more
    StartDispatcher();
    ASSERT_TRUE(WaitForFirstFailure());

    EXPECT_TRUE(HasLogLine(DownloadFailedLine(WinHttpClient::kErrorBodyTooLarge, kExpandingPackage)));
    EXPECT_FALSE(HasLogLine("check code mismatched")) << "refused as it came, not saved and checked";
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "DownloadCache/" + kExpandingPackage));
    EXPECT_TRUE(WaitFor([&] { return KLRecords() == kFetchedBefore; }));
    ExpectTheRetryToFinishTheRun();
    EXPECT_EQ(m_server.GetRequestCount("/files/" + kExpandingPackage), 2);
}

// Names of the files created in a folder while it is watched.
class CreatedFiles {
public:
    explicit CreatedFiles(const std::string& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        std::filesystem::create_directories(folder);
        if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~CreatedFiles() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;

    bool IsWatching() const { return m_fd >= 0; }

    // The names since the last call (the events already queued).
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof(buffer))) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

// The sample with zero bytes after the data of one stock file's entry.
histbuild::CDataSet SampleWithZeroTail(int bars, uint64_t zeroTail) {
    histbuild::SampleOptions options;
    options.barsPerFile = bars;
    const histbuild::CDataSet sample = histbuild::MakeSampleDataSet(options);
    histbuild::CDataSet dataSet;
    for (histbuild::PackageSpec package : sample.KLinePackages()) {
        if (package.fileName == kExpandingPackage) {
            for (histbuild::ZipEntrySpec& entry : package.entries) entry.zeroTail = zeroTail;
        }
        dataSet.AddKLinePackage(std::move(package));
    }
    for (const histbuild::PackageSpec& package : sample.ExRightPackages()) dataSet.AddExRightPackage(package);
    return dataSet;
}

// A stock file whose size and MD5 match its index but whose entry inflates to 1 GiB (about a thousand
// times its size): damaged before anything of it is written, and nothing of it is kept.
TEST_F(DispatcherHostileServerTest, AStockFileThatExpandsPastItsBoundIsDamagedAndNothingOfItIsKept) {
    Publish(SampleWithZeroTail(4, uint64_t{1} << 30));
    CreatedFiles created(DataDir() + "DownloadCache");
    ASSERT_TRUE(created.IsWatching());
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFailStoped));

    FlushHistLog();
    const std::vector<std::string> damaged = m_env.LogLinesEndingWith(", file=" + kExpandingPackage);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_NE(damaged[0].find("damaged zip, entries expand past "), std::string::npos) << damaged[0];
    EXPECT_TRUE(HasLogLine("LoadKLStockFile() failed."));
    EXPECT_EQ(KLRecords(), kFetchedBefore) << "the damaged file is not recorded";
    EXPECT_FALSE(std::filesystem::exists(DataDir() + "hist_hk/hknor_kl_day_1.db"))
        << "no row of it is written";
    const std::vector<std::string> names = created.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "hk_5min_01234_0.dat"), names.end())
        << "the one before it";
    EXPECT_EQ(std::find(names.begin(), names.end(), kExpandingEntry), names.end())
        << "nothing of it was extracted";
    for (const auto& entry : std::filesystem::directory_iterator(DataDir() + "DownloadCache"))
        EXPECT_NE(entry.path().filename(), kExpandingPackage) << "the damaged stock file is not kept";
}

// Inflating to more than 100 times its size is allowed up to 64 MiB: a small stock file of 32 MiB of data
// loads.
TEST_F(DispatcherHostileServerTest, AStockFileThatExpandsWithinTheFloorLoads) {
    Publish(SampleWithZeroTail(4, uint64_t{32} << 20));
    StartDispatcher();
    ASSERT_TRUE(WaitForPostedState(HistDataDisp_TodayFinish));
    EXPECT_EQ(KLRecords(), kSampleKLFiles);
    EXPECT_EQ(CountRows("hist_hk/hknor_kl_day_1.db", "KLData"), 4);
}

}  // namespace
