// CHistDataDownloader against the fixture server over loopback: saved files, failed downloads, abort.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "tarvik/core/CheckDownloadedFile.h"
#include "tarvik/core/HistDataDownloader.h"
#include "tarvik_http/HttpTestFixture.h"

using histserver::Fault;

namespace {

// Keeps the arguments of the last callback and counts the calls, so a test can tell a missing
// report from a repeated one.
struct RecordingSink : IHistDataDownloadSink {
    void OnDownloadFileFinish(bool success, const std::wstring& name, const std::wstring& path,
                              const std::wstring& url) override {
        ++calls;
        lastSuccess = success;
        lastName = name;
        lastPath = path;
        lastUrl = url;
    }
    int calls = 0;
    bool lastSuccess = false;
    std::wstring lastName, lastPath, lastUrl;
};

class DownloaderTest : public HttpTestFixture {
protected:
    // An empty path stands for a null pointer, which selects the cache folder. The wide strings
    // are named locals so that their buffers outlive the call.
    bool Download(const std::string& name, const std::string& path, const std::string& url) {
        const std::wstring wideName = Wide(name), widePath = Wide(path), wideUrl = Wide(url);
        return m_downloader.Download(wideName.c_str(), path.empty() ? nullptr : widePath.c_str(),
                                     wideUrl.c_str(), &m_sink);
    }

    CHistDataDownloader m_downloader;
    RecordingSink m_sink;
};

TEST_F(DownloaderTest, SavesTheBodyIntoTheCacheFolderAndItPassesTheFileCheck) {
    const std::string bytes = PatternBytes();
    const std::string url = Publish("hk_day_00700.zip", bytes);

    ASSERT_TRUE(Download("hk_day_00700.zip", "", url));

    const std::string saved = CachePath("hk_day_00700.zip");
    EXPECT_EQ(ReadFileBytes(saved), bytes);
    // The .part name is the temporary file of a download, and it must be gone once the final file
    // is in place.
    EXPECT_FALSE(FileExists(saved + ".part"));
    EXPECT_TRUE(CheckDownloadedFile(static_cast<int64_t>(bytes.size()), Wide(kPatternMd5), Wide(saved)));
    EXPECT_TRUE(m_downloader.IsDone());
    EXPECT_TRUE(m_downloader.GetSuccess());
}

TEST_F(DownloaderTest, SavesToAnExplicitPathAndReportsOnceThroughNotifyFinish) {
    const std::string url = Publish("index.json", "{\"Version\":1}");
    const std::string path = m_temp + "/kl_index_20261215.dat";

    ASSERT_TRUE(Download("kl_index_20261215.dat", path, url));
    EXPECT_EQ(ReadFileBytes(path), "{\"Version\":1}");
    // Download itself does not report. The sink is called from NotifyFinish, with the name, path
    // and URL remembered from the last download.
    EXPECT_EQ(m_sink.calls, 0);

    m_downloader.NotifyFinish(true);
    EXPECT_EQ(m_sink.calls, 1);
    EXPECT_TRUE(m_sink.lastSuccess);
    EXPECT_EQ(m_sink.lastName, L"kl_index_20261215.dat");
    EXPECT_EQ(m_sink.lastPath, Wide(path));
    EXPECT_EQ(m_sink.lastUrl, Wide(url));

    // A second call for the same download is ignored, so the count stays at 1.
    m_downloader.NotifyFinish(true);
    EXPECT_EQ(m_sink.calls, 1);
}

TEST_F(DownloaderTest, RefusesMissingArguments) {
    const std::wstring url = Wide(Publish("a.zip", "x"));
    // Name, URL and sink are required, while a null path is allowed. The refusal comes before any
    // state changes or request is sent, so IsDone stays false and the server counts nothing.
    EXPECT_FALSE(m_downloader.Download(nullptr, nullptr, url.c_str(), &m_sink));
    EXPECT_FALSE(m_downloader.Download(L"a.zip", nullptr, nullptr, &m_sink));
    EXPECT_FALSE(m_downloader.Download(L"a.zip", nullptr, url.c_str(), nullptr));
    EXPECT_FALSE(m_downloader.IsDone());
    EXPECT_EQ(m_server->GetRequestCount("/files/a.zip"), 0);
}

struct FailureCase {
    const char* label;
    Fault fault;
    int lastError;  // an HTTP status or a libcurl code
};

// Runs the same test body once for each kind of server fault.
class DownloadFailureTest : public DownloaderTest, public ::testing::WithParamInterface<FailureCase> {};

// Each is a failed download after three attempts; the file at the target keeps what it held before.
TEST_P(DownloadFailureTest, FailsAfterThreeAttemptsAndLeavesNothingAsIfComplete) {
    const FailureCase& failure = GetParam();
    const std::string url = Publish("hk_day_00001.zip", PatternBytes());
    m_server->SetFault("/files/hk_day_00001.zip", failure.fault);
    const std::string previous = m_temp + "/previous.zip";
    WriteFileBytes(previous, "old");
    const std::string fresh = CachePath("hk_day_00001.zip");

    // Two targets are tried: one that already holds a file, which must survive, and one in the
    // cache folder that does not exist yet and must not appear.
    EXPECT_FALSE(Download("hk_day_00001.zip", previous, url));
    EXPECT_FALSE(Download("hk_day_00001.zip", "", url));

    EXPECT_EQ(ReadFileBytes(previous), "old");
    EXPECT_FALSE(FileExists(previous + ".part"));
    EXPECT_FALSE(FileExists(fresh));
    EXPECT_FALSE(FileExists(fresh + ".part"));
    // Two downloads with three attempts each make 6 requests.
    EXPECT_EQ(m_server->GetRequestCount("/files/hk_day_00001.zip"), 6);
    EXPECT_EQ(m_downloader.GetHttpClient()->GetLastError(), failure.lastError);
    EXPECT_TRUE(m_downloader.IsDone());
    EXPECT_FALSE(m_downloader.GetSuccess());
    EXPECT_NE(LogText().find("download failed, error="), std::string::npos);
}

// The first two faults are complete HTTP answers, so the last error is the status. The other two
// break the transfer and give libcurl codes; a body shorter than announced is CURLE_PARTIAL_FILE.
// The label becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailureTest,
    ::testing::Values(FailureCase{"NotFound", Fault::NotFound, 404},
                      FailureCase{"Unavailable", Fault::Unavailable, 503},
                      FailureCase{"ConnectionReset", Fault::ConnectionReset, CURLE_RECV_ERROR},
                      FailureCase{"TruncatedBody", Fault::TruncatedBody, CURLE_PARTIAL_FILE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DownloaderTest, ABodyOfTheWrongSizeIsSavedButFailsTheFileCheck) {
    const std::string bytes = PatternBytes();
    const std::string url = Publish("us_day_00002.zip", bytes);
    m_server->SetFault("/files/us_day_00002.zip", Fault::WrongSize);

    // No bound is given, so the downloader accepts the extra byte. Detecting it is left to
    // CheckDownloadedFile, which callers must run before they use the file.
    ASSERT_TRUE(Download("us_day_00002.zip", "", url));
    const std::string saved = CachePath("us_day_00002.zip");
    EXPECT_EQ(ReadFileBytes(saved).size(), bytes.size() + 1);
    EXPECT_FALSE(CheckDownloadedFile(static_cast<int64_t>(bytes.size()), Wide(kPatternMd5), Wide(saved)));
}

// The body's bound is the size the index gives: one byte more is a failed download that saves nothing.
TEST_F(DownloaderTest, ABodyPastItsBoundIsAFailedDownloadThatSavesNothing) {
    const std::string bytes = PatternBytes();
    const std::string url = Publish("us_day_00003.zip", bytes);
    const std::wstring name = L"us_day_00003.zip", wideUrl = Wide(url);
    const int64_t size = static_cast<int64_t>(bytes.size());

    // The bound is inclusive: size - 1 fails and size passes. Error 63 is libcurl's code for a
    // body over the size limit, and the status in the log line is empty.
    EXPECT_FALSE(m_downloader.Download(name.c_str(), nullptr, wideUrl.c_str(), &m_sink, size - 1));
    EXPECT_FALSE(m_downloader.GetSuccess());
    EXPECT_FALSE(FileExists(CachePath("us_day_00003.zip")));
    EXPECT_FALSE(FileExists(CachePath("us_day_00003.zip.part")));
    EXPECT_NE(LogText().find("download failed, error=63, status=, file=us_day_00003.zip"), std::string::npos);

    EXPECT_TRUE(m_downloader.Download(name.c_str(), nullptr, wideUrl.c_str(), &m_sink, size));
    EXPECT_EQ(ReadFileBytes(CachePath("us_day_00003.zip")), bytes);
    // One request for each call, so going over the bound is not retried, unlike the server faults
    // above.
    EXPECT_EQ(m_server->GetRequestCount("/files/us_day_00003.zip"), 2);
}

// An empty body cannot be saved, so it is no download.
TEST_F(DownloaderTest, AnEmptyBodyIsAFailedDownload) {
    const std::string url = Publish("empty.zip", "");
    const std::string path = m_temp + "/empty.zip";
    EXPECT_FALSE(Download("empty.zip", path, url));
    EXPECT_FALSE(FileExists(path));
    EXPECT_NE(LogText().find("download failed, body of 0 bytes not saved, file=empty.zip"),
              std::string::npos);
}

TEST_F(DownloaderTest, ASaveIntoAMissingFolderIsAFailedDownload) {
    const std::string url = Publish("a.zip", "data");
    // The transfer works and the save fails, because the downloader does not create missing
    // folders. The log must hold the "not saved" line and not the "error=" line, which keeps disk
    // trouble apart from network trouble.
    EXPECT_FALSE(Download("a.zip", m_temp + "/no/such/folder/a.zip", url));
    EXPECT_FALSE(m_downloader.GetSuccess());
    EXPECT_NE(LogText().find("download failed, body of 4 bytes not saved, file=a.zip"), std::string::npos);
    EXPECT_EQ(LogText().find("download failed, error="), std::string::npos);
}

struct HtmlCase {
    const char* label;
    const char* body;
    bool success;
    int requests;
};

class HtmlBodyTest : public DownloaderTest, public ::testing::WithParamInterface<HtmlCase> {};

// A body with an opening html tag and no closing one is treated as a broken page and fetched
// again, up to three times.
TEST_P(HtmlBodyTest, AnUnclosedHtmlTagFailsEachAttempt) {
    const HtmlCase& html = GetParam();
    const std::string url = Publish("page.zip", html.body);
    const std::string path = m_temp + "/page.zip";

    EXPECT_EQ(Download("page.zip", path, url), html.success);
    EXPECT_EQ(FileExists(path), html.success);
    EXPECT_EQ(m_server->GetRequestCount("/files/page.zip"), html.requests);
    if (!html.success) {
        EXPECT_EQ(m_downloader.GetHttpClient()->GetLastError(), WinHttpClient::kErrorHtmlNotClosed);
    }
}

// The first body has the tag after other bytes, so the search is not limited to the start. The
// upper-case body is saved on the first request although it is unclosed, because the match is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(Bodies, HtmlBodyTest,
                         ::testing::Values(HtmlCase{"Unclosed", "PK\x03\x04<html><body>", false, 3},
                                           HtmlCase{"Closed", "<html><body></body></html>", true, 1},
                                           HtmlCase{"UpperCase", "<HTML><BODY>", true, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

struct RedirectCase {
    const char* label;
    const char* location;
};

class RedirectTest : public DownloaderTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, ARedirectToAnotherSchemeIsNotFollowed) {
    const std::string url = Publish("moved.zip", "data");
    m_server->SetRedirect("/files/moved.zip", GetParam().location);
    const std::string path = m_temp + "/moved.zip";

    EXPECT_FALSE(Download("moved.zip", path, url));
    EXPECT_FALSE(FileExists(path));
    // The exact code matters. The ftp and dict targets could also fail because nothing answers on
    // that port, and this code shows that the scheme itself was refused before any connection.
    EXPECT_EQ(m_downloader.GetHttpClient()->GetLastError(), CURLE_UNSUPPORTED_PROTOCOL);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RedirectTest,
                         ::testing::Values(RedirectCase{"File", "file:///etc/hostname"},
                                           RedirectCase{"Ftp", "ftp://127.0.0.1:1/a.zip"},
                                           RedirectCase{"Dict", "dict://127.0.0.1:1/a"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DownloaderTest, ARedirectToHttpIsFollowed) {
    // The two files have different contents, so the saved bytes prove that the redirect was
    // followed.
    Publish("real.zip", "real data");
    const std::string url = Publish("moved.zip", "unused");
    m_server->SetRedirect("/files/moved.zip", UrlOf("/files/real.zip"));
    const std::string path = m_temp + "/moved.zip";

    ASSERT_TRUE(Download("moved.zip", path, url));
    EXPECT_EQ(ReadFileBytes(path), "real data");
}

TEST_F(DownloaderTest, ANonHttpUrlIsNotFetched) {
    const std::string source = m_temp + "/local.zip";
    // The source file exists, so the failure comes from the scheme and not from a missing file.
    WriteFileBytes(source, "local");
    const std::string path = m_temp + "/copy.zip";
    EXPECT_FALSE(Download("copy.zip", path, "file://" + source));
    EXPECT_FALSE(FileExists(path));
}

TEST_F(DownloaderTest, AnAbortFromAnotherThreadEndsASlowDownloadPromptly) {
    const std::string url = Publish("slow.zip", PatternBytes());
    m_server->SetFault("/files/slow.zip", Fault::SlowBody);
    const std::string path = m_temp + "/slow.zip";

    // The lambda refers to path and url on this stack. The future is declared after them and its
    // destructor waits for the task, so they stay alive even if an assertion leaves the test
    // early.
    auto download = std::async(std::launch::async, [&] { return Download("slow.zip", path, url); });
    // Waiting for the body to start makes the abort hit a transfer in progress. The 20 seconds are
    // a ceiling against a hanging test, while the real limit on the abort is the 3 seconds checked
    // below.
    ASSERT_TRUE(m_server->WaitForSlowBodyStarted(std::chrono::seconds(20)));
    const auto abortTime = std::chrono::steady_clock::now();
    m_downloader.AbortRequest();
    ASSERT_EQ(download.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto latency = std::chrono::steady_clock::now() - abortTime;

    EXPECT_FALSE(download.get());
    EXPECT_LT(latency, std::chrono::seconds(3));
    EXPECT_EQ(m_downloader.GetHttpClient()->GetLastError(), WinHttpClient::kErrorAborted);
    // An abort ends the whole download, so there is one request and none of the retries that a
    // failed attempt would get.
    EXPECT_EQ(m_server->GetRequestCount("/files/slow.zip"), 1);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(path + ".part"));
}

TEST_F(DownloaderTest, ASlowBodyThatGoesOnCompletes) {
    const std::string bytes = PatternBytes();
    const std::string url = Publish("slow.zip", bytes);
    m_server->SetFault("/files/slow.zip", Fault::SlowBody);
    const std::string path = m_temp + "/slow.zip";

    auto download = std::async(std::launch::async, [&] { return Download("slow.zip", path, url); });
    ASSERT_TRUE(m_server->WaitForSlowBodyStarted(std::chrono::seconds(20)));
    // Counterpart of the abort test: the same stalled body is released instead, and the download
    // must finish with the full content, so a slow server alone is no failure.
    m_server->ReleaseSlowBodies();
    ASSERT_EQ(download.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(download.get());
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

}  // namespace
