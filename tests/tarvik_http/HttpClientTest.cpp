// WinHttpClient on its own: request shape, argument errors, progress values, header helpers, saving.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <vector>

#include "tarvik/core/WinHttpClient.h"
#include "tarvik_http/HttpTestFixture.h"

namespace {

using HttpClientTest = HttpTestFixture;

TEST_F(HttpClientTest, SendsAPlainGetWithItsUserAgent) {
    WinHttpClient client(Wide(Publish("a.zip", "abc")));
    ASSERT_TRUE(client.SendHttpRequest(L"get", nullptr));

    const std::vector<histserver::RecordedRequest> requests = m_server->GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/files/a.zip");
    auto agent = requests[0].headers.find("User-Agent");
    ASSERT_NE(agent, requests[0].headers.end());
    EXPECT_EQ(agent->second, "WinHttpClient");
    EXPECT_EQ(requests[0].headers.count("Cookie"), 0u);
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(std::string(client.GetResponseBody().begin(), client.GetResponseBody().end()), "abc");
    EXPECT_EQ(client.GetContentLength(), 3);
    EXPECT_EQ(client.GetStatusText(), L"200");
    EXPECT_EQ(client.GetHost(), L"127.0.0.1");
}

TEST_F(HttpClientTest, APostCarriesTheBodyCookiesAndAdditionalHeaders) {
    WinHttpClient client(Wide(Publish("form", "answer")));
    const std::string body = "a=1&b=2";
    client.SetAdditionalDataToSend(std::vector<char>(body.begin(), body.end()));
    client.SetRequestCookies(L"session=42");
    client.SetAdditionalRequestHeaders(L"X-One: 1\r\nX-Two: 2\r\n");
    ASSERT_TRUE(client.SendHttpRequest(L"Post", nullptr));

    const std::vector<histserver::RecordedRequest> requests = m_server->GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, body);
    const auto header = [&](const char* name) {
        auto found = requests[0].headers.find(name);
        return found == requests[0].headers.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(header("Cookie"), "session=42");
    EXPECT_EQ(header("X-One"), "1");
    EXPECT_EQ(header("X-Two"), "2");

    client.SetRequestUrl(Wide(UrlOf("/files/form")));
    ASSERT_TRUE(client.SendHttpRequest(L"POST", nullptr));
    EXPECT_TRUE(m_server->GetRequests().back().body.empty());
}

// The fixture server stands in for the proxy named by http_proxy: the request for the other host reaches it.
TEST_F(HttpClientTest, TakesTheProxyFromTheEnvironment) {
    setenv("http_proxy", m_server->GetBaseUrl().c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    WinHttpClient client(L"http://history.invalid/files/a.zip");
    client.SendHttpRequest(L"GET", nullptr);
    unsetenv("http_proxy");

    const std::vector<histserver::RecordedRequest> requests = m_server->GetRequests();
    ASSERT_FALSE(requests.empty());
    auto host = requests[0].headers.find("Host");
    ASSERT_NE(host, requests[0].headers.end());
    EXPECT_EQ(host->second, "history.invalid");
}

TEST_F(HttpClientTest, RejectsAnEmptyUrlAndUnknownVerbsWithoutARequest) {
    WinHttpClient empty(L"");
    EXPECT_FALSE(empty.SendHttpRequest(L"GET", nullptr));
    EXPECT_EQ(empty.GetLastError(), WinHttpClient::kErrorEmptyUrl);

    WinHttpClient put(Wide(Publish("a.zip", "abc")));
    EXPECT_FALSE(put.SendHttpRequest(L"PUT", nullptr));
    EXPECT_EQ(put.GetLastError(), WinHttpClient::kErrorBadVerb);
    EXPECT_TRUE(m_server->GetRequests().empty());
}

TEST_F(HttpClientTest, ReportsProgressAsRisingPercentagesEndingAtOneHundred) {
    const std::string bytes(512 * 1024, 'z');
    WinHttpClient client(Wide(Publish("big.zip", bytes)));
    std::vector<double> percents;
    ASSERT_TRUE(client.SendHttpRequest(L"GET", [&](WinHttpClient* caller, double percent, int reserved) {
        EXPECT_EQ(caller, &client);
        EXPECT_EQ(reserved, 0);
        percents.push_back(percent);
    }));

    ASSERT_GE(percents.size(), 2u);
    EXPECT_DOUBLE_EQ(percents.front(), 0.0);
    EXPECT_DOUBLE_EQ(percents.back(), 100.0);
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_LE(percents[i - 1], percents[i]);
}

TEST_F(HttpClientTest, SaveResponseToFileNeedsABody) {
    WinHttpClient client(Wide(Publish("a.zip", "abc")));
    EXPECT_FALSE(client.SaveResponseToFile(Wide(m_temp + "/before.zip")));
    ASSERT_TRUE(client.SendHttpRequest(L"GET", nullptr));
    ASSERT_TRUE(client.SaveResponseToFile(Wide(m_temp + "/after.zip")));
    EXPECT_EQ(ReadFileBytes(m_temp + "/after.zip"), "abc");
    EXPECT_FALSE(FileExists(m_temp + "/before.zip"));
}

// A file-size limit makes the write come up short; the save then fails and leaves no file.
TEST_F(HttpClientTest, AShortSaveFailsAndLeavesNoFile) {
    WinHttpClient client(Wide(Publish("big.zip", std::string(64 * 1024, 'q'))));
    ASSERT_TRUE(client.SendHttpRequest(L"GET", nullptr));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = client.SaveResponseToFile(Wide(m_temp + "/big.zip"));
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(FileExists(m_temp + "/big.zip"));
    EXPECT_FALSE(FileExists(m_temp + "/big.zip.part"));
}

struct MatchCase {
    const char* label;
    const wchar_t* pattern;
    const wchar_t* text;
    std::vector<std::wstring> expected;
};

class MatchRegExpTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchRegExpTest, CollectsEachNewCaptureOnce) {
    const MatchCase& match = GetParam();
    std::vector<std::wstring> found{L"stale"};
    EXPECT_EQ(WinHttpClient::MatchRegExp(match.pattern, match.text, found), !match.expected.empty());
    EXPECT_EQ(found, match.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, MatchRegExpTest,
    ::testing::Values(
        MatchCase{"Cookies",
                  L"Set-Cookie:[ \\t]*([^\\r\\n]+?)\\r?\\n",
                  L"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie:b=2\r\nSet-Cookie: A=1\r\n\r\n",
                  {L"a=1", L"b=2"}},
        MatchCase{"Charset",
                  L"charset=([A-Za-z0-9\\-_]+)",
                  L"Content-Type: text/html; charset=GB2312\r\n",
                  {L"GB2312"}},
        MatchCase{"NoMatch", L"Content-Length: ([0-9]+)", L"Transfer-Encoding: chunked\r\n", {}},
        MatchCase{"BadPattern", L"([", L"text", {}}, MatchCase{"EmptyText", L"a", L"", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TrimStringTest, RemovesTheSetFromBothEnds) {
    EXPECT_EQ(WinHttpClient::TrimString(L"  a=1; b=2 ", L" "), L"a=1; b=2");
    EXPECT_EQ(WinHttpClient::TrimString(L";; x ;", L"; "), L"x");
    EXPECT_EQ(WinHttpClient::TrimString(L"   ", L" "), L"");
}

}  // namespace
