// WinHttpClient on its own: request shape, argument errors, progress values, header helpers, saving.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tarvik/core/WinHttpClient.h"
#include "tarvik_http/HttpTestFixture.h"

namespace {

using HttpClientTest = HttpTestFixture;

// The verb is passed in lower case and has to reach the server as GET; a null callback means the
// request runs without progress reports.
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

// Mixed-case "Post" must arrive as POST. The additional headers are one string in which CRLF ends
// every header, and the server has to see them as two separate ones.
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

    // The same client posts again without new data. An empty second body shows that the data set
    // earlier goes out with one request and is not repeated.
    client.SetRequestUrl(Wide(UrlOf("/files/form")));
    ASSERT_TRUE(client.SendHttpRequest(L"POST", nullptr));
    EXPECT_TRUE(m_server->GetRequests().back().body.empty());
}

// The fixture server stands in for the proxy named by http_proxy: the request for the other host reaches it.
TEST_F(HttpClientTest, TakesTheProxyFromTheEnvironment) {
    setenv("http_proxy", m_server->GetBaseUrl().c_str(), 1);
    // An exception list in either spelling could send the request past the proxy, so both are
    // removed first.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // Names under .invalid do not resolve, so the fixture server can see this request only if the
    // client hands it to the proxy.
    WinHttpClient client(L"http://history.invalid/files/a.zip");
    // The result is left unchecked, since what matters is that the request arrived and which Host
    // it carried.
    client.SendHttpRequest(L"GET", nullptr);
    // The environment belongs to the whole process; a proxy left set here could redirect requests
    // made later.
    unsetenv("http_proxy");

    const std::vector<histserver::RecordedRequest> requests = m_server->GetRequests();
    ASSERT_FALSE(requests.empty());
    auto host = requests[0].headers.find("Host");
    ASSERT_NE(host, requests[0].headers.end());
    EXPECT_EQ(host->second, "history.invalid");
}

// Both errors are found before anything is sent. The PUT client gets a URL that would work, so the
// verb alone is the reason for its failure, and the empty request list at the end covers both
// clients.
TEST_F(HttpClientTest, RejectsAnEmptyUrlAndUnknownVerbsWithoutARequest) {
    WinHttpClient empty(L"");
    EXPECT_FALSE(empty.SendHttpRequest(L"GET", nullptr));
    EXPECT_EQ(empty.GetLastError(), WinHttpClient::kErrorEmptyUrl);

    WinHttpClient put(Wide(Publish("a.zip", "abc")));
    EXPECT_FALSE(put.SendHttpRequest(L"PUT", nullptr));
    EXPECT_EQ(put.GetLastError(), WinHttpClient::kErrorBadVerb);
    EXPECT_TRUE(m_server->GetRequests().empty());
}

// Progress has to start at exactly 0 and end at exactly 100, so at least two reports are needed.
// Neighbours may be equal, because the loop only refuses a value that falls. The callback also has
// to receive the client that makes the call, and 0 as its third argument.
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

// Saving before any request has no body to write: it must return false and also leave no empty
// file behind. The same client can save once its request has succeeded.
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

    // Writing past the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the client can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // The body has 65536 bytes, so a limit of 4096 stops the save partway. Only the soft limit is
    // lowered; the hard limit stays, which lets the process raise the soft one again below.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a variable so that the old limit is back before the expectations run;
    // the limit holds for every file the process writes, including test output sent to a file.
    const bool saved = client.SaveResponseToFile(Wide(m_temp + "/big.zip"));
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(FileExists(m_temp + "/big.zip"));
    // The partial file must be gone as well as the target, or a failed save would leave a
    // truncated piece on disk.
    EXPECT_FALSE(FileExists(m_temp + "/big.zip.part"));
}

struct MatchCase {
    const char* label;
    const wchar_t* pattern;
    const wchar_t* text;
    std::vector<std::wstring> expected;
};

class MatchRegExpTest : public ::testing::TestWithParam<MatchCase> {};

// The return value must be true exactly when at least one capture was collected, so it is compared
// with whether the expected list is non-empty.
TEST_P(MatchRegExpTest, CollectsEachNewCaptureOnce) {
    const MatchCase& match = GetParam();
    // The list starts with an old entry. It has to be gone afterwards even for a bad pattern or an
    // empty text, so callers may reuse a vector.
    std::vector<std::wstring> found{L"stale"};
    EXPECT_EQ(WinHttpClient::MatchRegExp(match.pattern, match.text, found), !match.expected.empty());
    EXPECT_EQ(found, match.expected);
}

// In Cookies the third value, "A=1", equals "a=1" when case is ignored, so it is dropped and the
// first spelling stays. BadPattern is an unclosed group and bracket: it has to give false and an
// empty list, with no exception reaching the caller.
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

// The second argument is a set of characters, not a prefix or suffix. With "; " the text ";; x ;"
// loses blanks and semicolons in any order until "x" is left, while the blank inside "a=1; b=2"
// stays. A text made up of the set alone becomes empty.
TEST(TrimStringTest, RemovesTheSetFromBothEnds) {
    EXPECT_EQ(WinHttpClient::TrimString(L"  a=1; b=2 ", L" "), L"a=1; b=2");
    EXPECT_EQ(WinHttpClient::TrimString(L";; x ;", L"; "), L"x");
    EXPECT_EQ(WinHttpClient::TrimString(L"   ", L" "), L"");
}

// Headers as the fixture server sends them, read back through the client; the library's regular
// expressions over the same raw headers give the same values (the header patterns of the client).
struct HeaderCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> headers;
    std::wstring cookies;
    // The test sets "utf-8" on the client beforehand, so that value is expected wherever no header
    // names a charset.
    std::wstring charset;
    // Holds the digits directly after "Location: " and nothing else: "12345/rest" gives "12345",
    // and a URL gives an empty text.
    std::wstring location;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label; without it a
// failing case would be shown as raw bytes of the struct.
void PrintTo(const HeaderCase& header, std::ostream* out) {
    *out << header.label;
}

class HeaderReadTest : public HttpTestFixture, public ::testing::WithParamInterface<HeaderCase> {};

// Gives the first capture, or an empty text when nothing matches or the pattern is bad, so callers
// can compare without looking at the return value.
std::wstring FirstCapture(const wchar_t* pattern, const std::wstring& text) {
    std::vector<std::wstring> found;
    WinHttpClient::MatchRegExp(pattern, text, found);
    return found.empty() ? std::wstring() : found.front();
}

// Checks the client twice: first against the literal values of the case, then against what
// MatchRegExp finds in the same raw headers. A change to how the client reads headers has to keep
// both in agreement.
TEST_P(HeaderReadTest, TakesTheValuesTheHeaderPatternsTake) {
    const HeaderCase& header = GetParam();
    const std::string url = Publish("h.zip", "abc");
    for (const auto& [name, value] : header.headers) m_server->SetHeader("/files/h.zip", name, value);
    WinHttpClient client(Wide(url));
    // This charset is the fallback that GetResponseCharset returns when the response names none.
    client.SetCharset(L"utf-8");
    ASSERT_TRUE(client.SendHttpRequest(L"GET", nullptr));

    EXPECT_EQ(client.GetResponseCookies(), header.cookies);
    EXPECT_EQ(client.GetResponseCharset(), header.charset);
    EXPECT_EQ(client.GetLocation(), header.location);
    EXPECT_EQ(client.GetContentLength(), 3);

    // The case with a cookie of 16000 characters leaves the test at the next line, so only the
    // literal expectations above cover it.
    const std::wstring& raw = client.GetRawResponseHeaders();
    if (raw.size() > 4096) return;  // the library's matcher recurses once per character
    std::vector<std::wstring> cookies;
    WinHttpClient::MatchRegExp(L"Set-Cookie:[ \\t]*([^\\r\\n]+?)\\r?\\n", raw, cookies);
    std::wstring joined;
    // Cookies "a=1" and "b=2; path=/" join to "a=1; b=2; path=/", and the closing ";" is added
    // after trimming. For a cookie of blanks the pattern gives back one blank as its capture;
    // trimming removes it, and the empty result gets no lone ";".
    for (const std::wstring& cookie : cookies) joined += (joined.empty() ? L"" : L"; ") + cookie;
    joined = WinHttpClient::TrimString(joined, L" ");
    EXPECT_EQ(client.GetResponseCookies(), joined.empty() ? joined : joined + L";");
    const std::wstring charset = FirstCapture(L"charset=([A-Za-z0-9\\-_]+)", raw);
    EXPECT_EQ(client.GetResponseCharset(), charset.empty() ? std::wstring(L"utf-8") : charset);
    EXPECT_EQ(client.GetLocation(), FirstCapture(L"Location: ([0-9]+)", raw));
    EXPECT_EQ(std::to_wstring(client.GetContentLength()), FirstCapture(L"Content-Length: ([0-9]+)", raw));
}

// The values are searched for in the whole header text and not by header name, which is why a
// Set-Cookie inside X-Note counts and a charset may come from any header. "charset=;" has no
// character to capture, so the search moves on to "big5". The blank before ";" in "x = 1 ; y;" is
// the cookie's own trailing blank, since the joined text is trimmed only at its outer ends.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderReadTest,
    ::testing::Values(
        HeaderCase{"NoneOfThem", {}, L"", L"utf-8", L""},
        HeaderCase{"CookiesJoinedOnceEachIgnoringCase",
                   {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2; path=/"}, {"Set-Cookie", "A=1"}},
                   L"a=1; b=2; path=/;",
                   L"utf-8",
                   L""},
        HeaderCase{"ACookieOfBlanksOnlyAddsNothing", {{"Set-Cookie", "   "}}, L"", L"utf-8", L""},
        HeaderCase{"ACookieKeepsItsInnerAndTrailingBlanks",
                   {{"Set-Cookie", "\t x = 1 "}, {"Set-Cookie", "y"}},
                   L"x = 1 ; y;",
                   L"utf-8",
                   L""},
        HeaderCase{
            "ACookieNamedInAnotherHeaderCounts", {{"X-Note", "Set-Cookie: z=9"}}, L"z=9;", L"utf-8", L""},
        HeaderCase{"CharsetFromTheContentType",
                   {{"Content-Type", "text/plain; charset=GB2312"}},
                   L"",
                   L"GB2312",
                   L""},
        HeaderCase{"CharsetStopsAtTheFirstOtherCharacter",
                   {{"Content-Type", "text/plain; charset=ISO-8859_1;x"}},
                   L"",
                   L"ISO-8859_1",
                   L""},
        HeaderCase{"AnEmptyCharsetIsPassedForALaterOne",
                   {{"X-First", "charset=;"}, {"X-Second", "charset=big5"}},
                   L"",
                   L"big5",
                   L""},
        HeaderCase{"ALocationOfDigits", {{"Location", "12345/rest"}}, L"", L"utf-8", L"12345"},
        HeaderCase{"ALocationThatIsAUrlGivesNothing", {{"Location", "http://x/y"}}, L"", L"utf-8", L""},
        HeaderCase{"ALongCookieWithinTheBound",
                   {{"Set-Cookie", std::string(16000, 'k')}},
                   std::wstring(16000, L'k') + L";",
                   L"utf-8",
                   L""}),
    [](const auto& info) { return std::string(info.param.label); });

// "Name: value\r\n" of exactly this many bytes.
std::pair<std::string, std::string> HeaderLineOf(size_t bytes, const std::string& name, char fill) {
    // The 4 stands for ": " and the CRLF. "X-Filler" has 8 characters, so its value gets bytes -
    // 12. The size must be at least the name plus 4, or the unsigned subtraction wraps to a huge
    // length.
    return {name, std::string(bytes - name.size() - 4, fill)};
}

struct LongHeaderCase {
    const char* label;
    std::pair<std::string, std::string> header;
    // True when the request must succeed with its body intact; false when it must fail with
    // kErrorHeaderTooLong and an empty body.
    bool kept;
};

void PrintTo(const LongHeaderCase& header, std::ostream* out) {
    *out << header.label;
}

class LongHeaderTest : public HttpTestFixture, public ::testing::WithParamInterface<LongHeaderCase> {};

// A header line no server should send makes the response one the client does not take: a failed request,
// not tried again, and the process goes on.
TEST_P(LongHeaderTest, ALinePastTheBoundFailsTheRequestOnce) {
    const LongHeaderCase& header = GetParam();
    const std::string url = Publish("index", "{\"Version\":1}");
    m_server->SetHeader("/files/index", header.header.first, header.header.second);
    WinHttpClient client(Wide(url));

    EXPECT_EQ(client.SendHttpRequest(L"GET", nullptr), header.kept);
    if (header.kept) {
        EXPECT_EQ(std::string(client.GetResponseBody().begin(), client.GetResponseBody().end()),
                  "{\"Version\":1}");
    } else {
        EXPECT_EQ(client.GetLastError(), WinHttpClient::kErrorHeaderTooLong);
        EXPECT_TRUE(client.GetResponseBody().empty());
    }
    // The count is 1 for both outcomes, so a refused header does not lead to a second attempt.
    EXPECT_EQ(m_server->GetRequestCount("/files/index"), 1);
}

// The last two cases pin the edge: a line of exactly kMaxHeaderLineBytes, counted with its name,
// separator and CRLF, is accepted, and one byte more is refused. The cookie and Location cases
// show that the bound also covers headers the client reads itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, LongHeaderTest,
    ::testing::Values(
        LongHeaderCase{"ASetCookieOf50000Characters", {"Set-Cookie", std::string(50000, 'c')}, false},
        LongHeaderCase{"ALocationOf90000DigitsOnA200", {"Location", std::string(90000, '7')}, false},
        LongHeaderCase{"ALineOneBytePastTheBound",
                       HeaderLineOf(WinHttpClient::kMaxHeaderLineBytes + 1, "X-Filler", 'f'), false},
        LongHeaderCase{"ALineAtTheBound", HeaderLineOf(WinHttpClient::kMaxHeaderLineBytes, "X-Filler", 'f'),
                       true}),
    [](const auto& info) { return std::string(info.param.label); });

// 1048576 bytes: small enough for an endless body to pass it quickly, and far below the 4 GiB
// announced by the other case.
constexpr int64_t kSmallBound = 1 << 20;
// What the kernel's socket buffers may take from the server before the client's close reaches it.
constexpr int64_t kSocketSlack = int64_t{32} << 20;

// The bound is inclusive: the 70001 bytes of the pattern pass with a bound of 70001 and fail with
// 70000.
TEST_F(HttpClientTest, ABodyAtItsBoundIsKeptAndOneBytePastItIsRefused) {
    const std::string bytes = PatternBytes();
    WinHttpClient client(Wide(Publish("p.zip", bytes)));
    client.SetMaxBodyBytes(static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(client.SendHttpRequest(L"GET", nullptr));
    EXPECT_EQ(std::string(client.GetResponseBody().begin(), client.GetResponseBody().end()), bytes);
    // Capacity is checked and not size, because a vector that grows by doubling could reserve much
    // more than the body needs.
    EXPECT_LE(client.GetResponseBody().capacity(), bytes.size());

    // The same client sends again with the lower bound. The server then counts two requests, one
    // for each call, so the refusal caused no retry.
    client.SetMaxBodyBytes(static_cast<int64_t>(bytes.size()) - 1);
    EXPECT_FALSE(client.SendHttpRequest(L"GET", nullptr));
    EXPECT_EQ(client.GetLastError(), WinHttpClient::kErrorBodyTooLarge);
    EXPECT_EQ(m_server->GetRequestCount("/files/p.zip"), 2) << "the refused body is not asked for again";
}

struct EndlessCase {
    const char* label;
    histserver::Fault fault;
    int64_t leastStreamed;  // the body is taken up to the bound unless its announced length is past it
};

void PrintTo(const EndlessCase& endless, std::ostream* out) {
    *out << endless.label;
}

class EndlessBodyTest : public HttpTestFixture, public ::testing::WithParamInterface<EndlessCase> {};

// Looks at the bound from both ends: the client may not hold more than 1 MiB, and the server may
// not have streamed much more before the connection closed.
TEST_P(EndlessBodyTest, IsCutAtTheBoundAndHeldNoLargerThanIt) {
    const EndlessCase& endless = GetParam();
    const std::string url = Publish("index", "unused");
    m_server->SetFault("/files/index", endless.fault);
    WinHttpClient client(Wide(url));
    client.SetMaxBodyBytes(kSmallBound);

    EXPECT_FALSE(client.SendHttpRequest(L"GET", nullptr));
    EXPECT_EQ(client.GetLastError(), WinHttpClient::kErrorBodyTooLarge);
    EXPECT_LE(client.GetResponseBody().capacity(), static_cast<size_t>(kSmallBound));
    // The server finishes its side after the client has returned, so the test waits for the
    // record. It is an ASSERT because streamed[0] below needs that entry to exist.
    ASSERT_TRUE(m_server->WaitForStreamedBodies(1, std::chrono::seconds(60)));
    const std::vector<histserver::StreamedBody> streamed = m_server->GetStreamedBodies();
    EXPECT_GE(streamed[0].bytes, endless.leastStreamed);
    // The limit is 1 MiB plus 32 MiB of slack, so reading on to the end of a 4 GiB body would fail
    // here.
    EXPECT_LT(streamed[0].bytes, kSmallBound + kSocketSlack);
    EXPECT_EQ(m_server->GetRequestCount("/files/index"), 1);
}

// A chunked body gives no length in advance, so it can only be cut while it arrives, after at
// least 1 MiB has been streamed. The announced length can be refused from the headers alone, hence
// a minimum of 0.
INSTANTIATE_TEST_SUITE_P(Bodies, EndlessBodyTest,
                         ::testing::Values(EndlessCase{"ChunkedWithoutEnd", histserver::Fault::EndlessBody,
                                                       kSmallBound},
                                           EndlessCase{"AnnouncedAs4GiB", histserver::Fault::HugeBody, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
