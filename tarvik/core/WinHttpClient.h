#pragma once
// A small synchronous HTTP client: one request at a time, the whole response kept in memory, the body
// saved to a file on request. One libcurl easy handle per client, opened by the first request. Only http
// and https are fetched, redirects included; proxies come from the standard environment variables unless
// an explicit proxy is set. A response the client will not hold (a header line past kMaxHeaderLineBytes, a
// body past the bound set) ends the request as failed at once; headers are read by plain scans, so no
// header text can exhaust the stack.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class WinHttpClient;
struct curl_slist;

// (client, percentage of the content length received, always 0)
using HttpProgressCallback = std::function<void(WinHttpClient* client, double percent, int reserved)>;

class WinHttpClient {
public:
    // Last-error codes of our own; other values are libcurl codes or an HTTP status outside 200-299.
    static constexpr int kErrorEmptyUrl = 3;
    static constexpr int kErrorHtmlNotClosed = 13;
    static constexpr int kErrorBadVerb = 87;
    static constexpr int kErrorAborted = -1;
    // libcurl's codes for a body past its bound and for a header line no server should send.
    static constexpr int kErrorBodyTooLarge = 63;  // CURLE_FILESIZE_EXCEEDED
    static constexpr int kErrorHeaderTooLong = 8;  // CURLE_WEIRD_SERVER_REPLY
    static constexpr size_t kMaxHeaderLineBytes = 16 * 1024;
    static constexpr int64_t kUnboundedBody = std::numeric_limits<int64_t>::max();

    explicit WinHttpClient(const std::wstring& url);
    ~WinHttpClient();
    WinHttpClient(const WinHttpClient&) = delete;
    WinHttpClient& operator=(const WinHttpClient&) = delete;

    bool SetRequestUrl(const std::wstring& url);
    bool ClearPostData();
    bool SendHttpRequest(const std::wstring& verb, HttpProgressCallback callback);
    bool SaveResponseToFile(const std::wstring& path);
    bool NotifyProgress(int64_t received);

    static bool MatchRegExp(const std::wstring& pattern, const std::wstring& text,
                            std::vector<std::wstring>& out);
    static std::wstring TrimString(const std::wstring& text, const std::wstring& chars);

    // Any thread: the running request stops at its next check (libcurl calls back at least once a second).
    void Abort() { m_abort.store(true); }
    bool IsAborted() const { return m_abort.load(); }

    void SetCharset(const std::wstring& charset) { m_charset = charset; }
    void SetForceCharset(bool force) { m_forceCharset = force; }
    void SetRequestCookies(const std::wstring& cookies) { m_requestCookies = cookies; }
    void SetAdditionalRequestHeaders(const std::wstring& headers) { m_additionalHeaders = headers; }
    void SetAdditionalDataToSend(const std::vector<char>& data) { m_requestBody = data; }
    void SetProxy(const std::wstring& proxy, const std::wstring& user, const std::wstring& password);
    // A body (declared or received) longer than this fails the request; kUnboundedBody by default.
    void SetMaxBodyBytes(int64_t bytes) { m_maxBodyBytes = bytes < 0 ? 0 : bytes; }

    int GetLastError() const { return m_lastError; }
    const std::wstring& GetHost() const { return m_host; }
    const std::wstring& GetStatusText() const { return m_statusText; }
    const std::wstring& GetRawResponseHeaders() const { return m_rawHeaders; }
    const std::wstring& GetResponseCharset() const { return m_charset; }
    const std::wstring& GetResponseCookies() const { return m_cookies; }
    const std::wstring& GetLocation() const { return m_location; }
    int64_t GetContentLength() const { return m_contentLength; }
    const std::vector<char>& GetResponseBody() const { return m_body; }
    // The body decoded to wide text (the thread's ANSI code page is UTF-8 here, so both charsets decode
    // alike).
    std::wstring GetResponseText() const;

private:
    enum class AttemptResult { Ok, Retry, Stop };

    bool CheckVerb(const std::wstring& verb, std::string& normalised);
    bool OpenHandle();
    bool ReadHost();
    void SetRequestOptions(const std::string& verb, curl_slist*& headers);
    AttemptResult RunAttempt(const std::string& verb);
    void ParseResponseHeaders();
    bool BodyOpensHtmlWithoutClosing() const;
    bool KeepBody(const char* data, size_t bytes);

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    std::atomic<bool> m_abort{false};
    void* m_curl = nullptr;
    std::wstring m_url;
    std::wstring m_host;
    std::wstring m_rawHeaders;
    std::string m_rawHeaderBytes;
    std::wstring m_charset;
    std::vector<char> m_body;
    int64_t m_maxBodyBytes = kUnboundedBody;
    int m_refusal = 0;  // the last error of a response this client refused to take, 0 while none
    HttpProgressCallback m_progress;
    int64_t m_contentLength = 0;
    std::wstring m_cookies;
    std::wstring m_requestCookies;
    std::vector<char> m_requestBody;
    std::wstring m_additionalHeaders;
    std::wstring m_proxy;
    std::wstring m_proxyUser;
    std::wstring m_proxyPassword;
    int m_lastError = 0;
    std::wstring m_statusText;
    std::wstring m_userAgent = L"WinHttpClient";
    bool m_forceCharset = false;
    std::wstring m_location;
    int m_connectTimeoutMs = 60000;
    int m_sendTimeoutMs = 30000;
    int m_receiveTimeoutMs = 30000;
};
