/*
 * Runs one blocking HTTP request at a time over a libcurl handle that later requests use again.
 * SendHttpRequest checks the URL and verb, then calls RunAttempt up to three times; each attempt
 * clears the old response, sets the options anew and lets libcurl feed OnHeader and OnBody. Those
 * callbacks can only tell libcurl to stop, so the reason travels in m_refusal or m_abort, which
 * RunAttempt reads after the transfer to choose between success, another try and giving up. The
 * getters and SaveResponseToFile work on what the last attempt left, so they belong after
 * SendHttpRequest.
 */
#include "tarvik/core/WinHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <mutex>
#include <new>
#include <regex>
#include <string_view>
#include <utility>

#include "common/Utf8.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

// The header spells these codes as plain numbers so that its users need no curl headers; the build
// stops here if they drift from libcurl's.
static_assert(WinHttpClient::kErrorBodyTooLarge == CURLE_FILESIZE_EXCEEDED);
static_assert(WinHttpClient::kErrorHeaderTooLong == CURLE_WEIRD_SERVER_REPLY);

constexpr size_t kInitialBodyBuffer = 10240;
constexpr int kAttempts = 3;
// A long, because curl_easy_setopt is variadic and reads numeric options as long; an int could be
// misread.
constexpr long kMaxRedirects = 10;
constexpr const char* kAllowedProtocols = "http,https";

// The flag is shared by all clients, so two threads opening their first handles at once still
// initialise libcurl a single time.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ToUtf8(const std::wstring& text) {
    std::string out = WideToUtf8(text.c_str());
    return out;
}

// Only a pointer is handed on, so the text ends at the first zero byte.
std::wstring FromUtf8(const std::string& bytes) {
    std::wstring out = Utf8ToWide(bytes.c_str());
    return out;
}

// The sizes are compared first because std::equal gets no end for b and would read past a shorter
// one.
bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// ASCII only, whatever the locale. A quote is outside the class, so charset="utf-8" yields nothing
// while charset=utf-8; yields utf-8.
bool IsCharsetChar(wchar_t c) {
    return IsDigit(c) || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'-' || c == L'_';
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The header patterns are read by scans that take what the patterns took: the first run of the class
// right after an occurrence of prefix ("prefix([class]+)"), and the values of the "Set-Cookie:" lines.
template <class InClass>
std::wstring FirstRunAfter(const std::wstring& text, std::wstring_view prefix, InClass inClass) {
    // The prefix is matched with its exact case. An occurrence with no fitting character behind it
    // is passed over and the search goes on one character later, so "charset=; charset=gbk" gives
    // gbk.
    for (size_t at = text.find(prefix); at != std::wstring::npos; at = text.find(prefix, at + 1)) {
        const size_t begin = at + prefix.size();
        size_t end = begin;
        while (end < text.size() && inClass(text[end])) ++end;
        if (end > begin) return text.substr(begin, end - begin);
    }
    return std::wstring();
}

// The first spelling wins: after "A=1", a later "a=1" is dropped.
void AddUnlessKnown(std::vector<std::wstring>& found, std::wstring value) {
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const std::wstring& item) { return EqualsIgnoringCase(item, value); });
    if (!known) found.push_back(std::move(value));
}

// As "Set-Cookie:[ \t]*([^\r\n]+?)\r?\n" matched again and again: leading blanks skipped (a value of
// blanks alone keeps its last one), the value runs to the line's end, and a line that is empty after the
// name or does not end in LF or CR LF gives nothing. Equal values (ignoring case) are kept once.
std::vector<std::wstring> CookieValues(const std::wstring& text) {
    static constexpr std::wstring_view kName = L"Set-Cookie:";
    std::vector<std::wstring> values;
    size_t from = 0;
    for (size_t at = text.find(kName); at != std::wstring::npos; at = text.find(kName, from)) {
        const size_t begin = at + kName.size();
        // find_first_of gives npos on a last line without an end; std::min turns that into the
        // text size, which the checks below treat as unterminated.
        const size_t lineEnd = std::min(text.find_first_of(L"\r\n", begin), text.size());
        size_t value = begin;
        while (value < lineEnd && IsBlank(text[value])) ++value;
        if (value == lineEnd && value > begin) --value;
        const bool endsInLf = lineEnd < text.size() && text[lineEnd] == L'\n';
        const bool endsInCrLf =
            lineEnd + 1 < text.size() && text[lineEnd] == L'\r' && text[lineEnd + 1] == L'\n';
        // A failed line fails for every later name on it too, so the search goes on after its end.
        from = lineEnd + 1;
        // A line ended by a lone CR is skipped here too. If the text ran out, from is now one past
        // its size, for which find returns npos, and the loop ends.
        if (value == lineEnd || !(endsInLf || endsInCrLf)) continue;
        AddUnlessKnown(values, text.substr(value, lineEnd - value));
        from = lineEnd + (endsInCrLf ? 2 : 1);
    }
    return values;
}

bool ContainsBytes(const std::vector<char>& body, std::string_view needle) {
    return std::search(body.begin(), body.end(), needle.begin(), needle.end()) != body.end();
}

// The additional headers are CR LF separated lines.
curl_slist* AppendHeaderLines(curl_slist* list, const std::wstring& lines) {
    const std::string bytes = ToUtf8(lines);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        // The gap between CR and LF is an empty piece and is skipped: "A: 1\r\nB: 2" gives two
        // entries. curl_slist_append copies the string, so the temporary may go.
        if (end > start) list = curl_slist_append(list, bytes.substr(start, end - start).c_str());
        start = end + 1;
    }
    return list;
}

// Called by libcurl while a transfer runs, also when no data arrives: a set abort flag ends it.
int OnTransferInfo(void* client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes curl_easy_perform fail; RunAttempt then finds the abort flag and
    // reports kErrorAborted instead of libcurl's code.
    return static_cast<WinHttpClient*>(client)->IsAborted() ? 1 : 0;
}

}  // namespace

WinHttpClient::WinHttpClient(const std::wstring& url) : m_url(url) {}

WinHttpClient::~WinHttpClient() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

// Drops the body of the previous request, so SetAdditionalDataToSend must come after this call.
// Cookies, headers and proxy stay set.
bool WinHttpClient::SetRequestUrl(const std::wstring& url) {
    m_url = url;
    m_requestBody.clear();
    return true;
}

bool WinHttpClient::ClearPostData() {
    m_requestBody.clear();
    return true;
}

// User and password take effect only together with a non-empty proxy.
void WinHttpClient::SetProxy(const std::wstring& proxy, const std::wstring& user,
                             const std::wstring& password) {
    m_proxy = proxy;
    m_proxyUser = user;
    m_proxyPassword = password;
}

bool WinHttpClient::SendHttpRequest(const std::wstring& verb, HttpProgressCallback callback) {
    // An Abort made before this call is forgotten; only one made while the request runs counts.
    m_abort.store(false);
    m_progress = std::move(callback);
    m_lastError = 0;
    // This return and the one for a bad verb leave the previous response untouched in the getters.
    if (m_url.empty()) {
        m_lastError = kErrorEmptyUrl;
        return false;
    }
    std::string method;
    if (!CheckVerb(verb, method)) {
        m_lastError = kErrorBadVerb;
        return false;
    }
    if (!OpenHandle() || !ReadHost()) return false;

    // Attempts follow each other without a pause. The flag is tested here as well, for an abort
    // that arrives after RunAttempt has decided on a retry.
    for (int attempt = 0; attempt < kAttempts && !m_abort.load(); ++attempt) {
        const AttemptResult result = RunAttempt(method);
        if (result == AttemptResult::Ok) return true;
        if (result == AttemptResult::Stop) return false;
    }
    return false;
}

// Accepts any case and hands back the upper-case form, which later steps compare exactly with
// "GET" and "POST".
bool WinHttpClient::CheckVerb(const std::wstring& verb, std::string& normalised) {
    for (const char* known : {"GET", "POST"}) {
        if (EqualsIgnoringCase(verb, FromUtf8(known))) {
            normalised = known;
            return true;
        }
    }
    return false;
}

// The handle outlives the request, so libcurl can reuse an open connection for the next one to the
// same server.
bool WinHttpClient::OpenHandle() {
    if (m_curl) return true;
    InitCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl) m_lastError = CURLE_FAILED_INIT;
    return m_curl != nullptr;
}

bool WinHttpClient::ReadHost() {
    CURLU* url = curl_url();
    if (!url) {
        m_lastError = CURLE_OUT_OF_MEMORY;
        return false;
    }
    // With no flags set, libcurl guesses no scheme: "example.com/a" fails here with
    // CURLE_URL_MALFORMAT before anything is sent.
    bool parsed = curl_url_set(url, CURLUPART_URL, ToUtf8(m_url).c_str(), 0) == CURLUE_OK;
    char* host = nullptr;
    m_host.clear();
    // A URL that parses but yields no host is not an error here; m_host just stays empty.
    if (parsed && curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) m_host = FromUtf8(host);
    // host is still null when the lookup failed, which curl_free accepts.
    curl_free(host);
    curl_url_cleanup(url);
    if (!parsed) m_lastError = CURLE_URL_MALFORMAT;
    return parsed;
}

WinHttpClient::AttemptResult WinHttpClient::RunAttempt(const std::string& verb) {
    CURL* curl = static_cast<CURL*>(m_curl);
    // Forgets the options of the last attempt, including its pointer to a header list that has
    // been freed since, but keeps live connections.
    curl_easy_reset(curl);
    m_rawHeaderBytes.clear();
    m_rawHeaders.clear();
    m_body.clear();
    m_refusal = 0;
    // Zero keeps NotifyProgress silent until this response's headers have been parsed. m_charset
    // is not cleared, so it holds the set or last seen value until a header names another.
    m_contentLength = 0;
    m_cookies.clear();
    m_location.clear();
    m_statusText.clear();

    curl_slist* headers = nullptr;
    SetRequestOptions(verb, headers);
    const CURLcode code = curl_easy_perform(curl);
    // libcurl does not copy the list, so it may be freed only once the transfer has ended.
    curl_slist_free_all(headers);
    // OnHeader parses at the blank line; this call also covers headers that broke off before one.
    ParseResponseHeaders();

    // Abort and refusal are tested before the libcurl code, because both also surface as a libcurl
    // error, which would be retried.
    if (m_abort.load()) {
        m_lastError = kErrorAborted;
        return AttemptResult::Stop;
    }
    if (m_refusal != 0) {
        // The same server would send the same again.
        m_lastError = m_refusal;
        return AttemptResult::Stop;
    }
    if (code != CURLE_OK) {
        m_lastError = code;
        return AttemptResult::Retry;
    }
    // OnBody reports before it stores a piece, so the last piece is counted only here.
    NotifyProgress(static_cast<int64_t>(m_body.size()));

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_statusText = std::to_wstring(status);
    // An error page is not the file that was asked for.
    if (status < 200 || status > 299) {
        // A 404 is thus asked for three times, after which the error is 404 and the error page is
        // still in m_body.
        m_lastError = static_cast<int>(status);
        return AttemptResult::Retry;
    }
    if (verb == "GET" && BodyOpensHtmlWithoutClosing()) {
        m_lastError = kErrorHtmlNotClosed;
        return AttemptResult::Retry;
    }
    return AttemptResult::Ok;
}

// libcurl copies string options, so the temporaries below may die at once; the header list and the
// POST body are not copied and must live until the transfer ends. The caller frees headers.
void WinHttpClient::SetRequestOptions(const std::string& verb, curl_slist*& headers) {
    CURL* curl = static_cast<CURL*>(m_curl);
    curl_easy_setopt(curl, CURLOPT_URL, ToUtf8(m_url).c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    // The line above covers the URL asked for, this one the targets of redirects.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // HTTP/2 would lower-case the header names that the header patterns look for.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, ToUtf8(m_userAgent).c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs));
    // Send and receive limits apply to a stalled transfer, not to the whole download.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // With both limits at 30000 ms, a transfer below one byte per second for 30 seconds fails and
    // is retried.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(m_sendTimeoutMs, m_receiveTimeoutMs) / 1000));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WinHttpClient::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WinHttpClient::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Progress calls are off by default; without this line OnTransferInfo would not run and a
    // stalled transfer could not be aborted.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    if (!m_additionalHeaders.empty()) headers = AppendHeaderLines(headers, m_additionalHeaders);
    // Sent as a plain header. libcurl's own cookie handling stays off, so cookies set by a
    // redirect are not sent on to its target.
    if (!m_requestCookies.empty())
        headers = curl_slist_append(headers, ("Cookie: " + ToUtf8(m_requestCookies)).c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!m_proxy.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, ToUtf8(m_proxy).c_str());
        if (!m_proxyUser.empty()) curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, ToUtf8(m_proxyUser).c_str());
        if (!m_proxyPassword.empty())
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, ToUtf8(m_proxyPassword).c_str());
    }

    // The empty string matters: an empty vector's data() may be null, and libcurl would then ask a
    // read callback for the body.
    if (verb == "POST" || !m_requestBody.empty()) {
        // A POST without a body still sends Content-Length: 0; a GET with a body stays a GET.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_requestBody.empty() ? "" : m_requestBody.data());
        // The size is given because the body may hold zero bytes and has no terminator.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_requestBody.size()));
        // POSTFIELDS has switched the request to POST; this puts the GET back on the request line.
        if (verb != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
}

// Rebuilds its results from all header bytes so far, so it can run again. The run at the blank
// line comes before the first body piece, which gives NotifyProgress its total.
void WinHttpClient::ParseResponseHeaders() {
    m_rawHeaders = FromUtf8(m_rawHeaderBytes);
    if (!m_forceCharset) {
        const std::wstring charset = FirstRunAfter(m_rawHeaders, L"charset=", IsCharsetChar);
        if (!charset.empty()) m_charset = charset;
    }
    const std::wstring length = FirstRunAfter(m_rawHeaders, L"Content-Length: ", IsDigit);
    // Without the header, as in a chunked response, the length is 0 and no progress is reported. A
    // number too large becomes the largest value.
    m_contentLength = length.empty() ? 0 : std::wcstoll(length.c_str(), nullptr, 10);
    m_location = FirstRunAfter(m_rawHeaders, L"Location: ", IsDigit);

    // Values are joined whole, attributes included: "a=1; Path=/" and "b=2" become "a=1; Path=/;
    // b=2;".
    std::wstring joined;
    for (const std::wstring& cookie : CookieValues(m_rawHeaders))
        joined += (joined.empty() ? L"" : L"; ") + cookie;
    joined = TrimString(joined, L" ");
    m_cookies = joined.empty() ? joined : joined + L";";
}

// Raw bytes are searched: ASCII decodes to itself in UTF-8, so this equals searching the decoded text.
bool WinHttpClient::BodyOpensHtmlWithoutClosing() const {
    // Only the exact lower-case tag counts; a page opening with <html lang="en"> is not checked
    // for its end.
    return ContainsBytes(m_body, "<html>") && !ContainsBytes(m_body, "</html>");
}

std::wstring WinHttpClient::GetResponseText() const {
    return FromUtf8(std::string(m_body.begin(), m_body.end()));
}

bool WinHttpClient::SaveResponseToFile(const std::wstring& path) {
    // An empty body creates no file and leaves an existing one alone.
    if (m_body.empty()) return false;
    // Written beside the target and renamed over it, so a failed save leaves the previous file or none.
    const std::string target = HistPathToNarrow(path);
    const std::string partial = target + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(m_body.data(), 1, m_body.size(), file) == m_body.size();
    // Closing writes out buffered data, so a full disk may show only here. It runs even after a
    // short write, so the file is closed on each path.
    const bool closed = std::fclose(file) == 0;
    if (written && closed && std::rename(partial.c_str(), target.c_str()) == 0) return true;
    std::remove(partial.c_str());
    return false;
}

// Runs the callback on the requesting thread, in the middle of the transfer. The test for a zero
// length also guards the division: 5120 of 10240 bytes gives 50.
bool WinHttpClient::NotifyProgress(int64_t received) {
    if (m_abort.load() || !m_progress || m_contentLength == 0) return false;
    m_progress(this, static_cast<double>(received) * 100.0 / static_cast<double>(m_contentLength), 0);
    return true;
}

bool WinHttpClient::MatchRegExp(const std::wstring& pattern, const std::wstring& text,
                                std::vector<std::wstring>& out) {
    out.clear();
    if (pattern.empty() || text.empty()) return false;
    try {
        const std::wregex expression(pattern);
        auto begin = text.cbegin();
        std::wsmatch match;
        auto flags = std::regex_constants::match_default;
        // Walks the text match by match, so "(\d+)" on "10,20,10" gives 10 and 20.
        while (begin != text.cend() && std::regex_search(begin, text.cend(), match, expression, flags)) {
            std::wstring captured = match.size() > 1 ? match[1].str() : match[0].str();
            const bool known = std::any_of(out.begin(), out.end(), [&](const std::wstring& item) {
                return EqualsIgnoringCase(item, captured);
            });
            if (!known) out.push_back(std::move(captured));
            if (match[0].second == text.cend()) break;
            // An empty match would be found again at the same place for ever, so the search steps
            // one character on; the break above keeps that step inside the text.
            begin = match[0].length() > 0 ? match[0].second : std::next(match[0].second);
            // Tells the search that a character precedes begin, so that ^ and \b do not take the
            // restart for the start of the text.
            flags |= std::regex_constants::match_prev_avail;
        }
    } catch (const std::regex_error&) {
        // Thrown for a bad pattern and for a match that grows too complex; matches found before it
        // are dropped.
        out.clear();
        return false;
    }
    return !out.empty();
}

std::wstring WinHttpClient::TrimString(const std::wstring& text, const std::wstring& chars) {
    // Text that is empty or made of chars alone has no first position and gives an empty string.
    const size_t first = text.find_first_not_of(chars);
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

size_t WinHttpClient::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<WinHttpClient*>(self);
    const size_t bytes = size * count;
    // libcurl's buffer has no terminator, so the length must go with it.
    const std::string_view line(data, bytes);
    if (bytes > kMaxHeaderLineBytes) {
        client->m_refusal = kErrorHeaderTooLong;
        // Any count other than the one received makes libcurl end the transfer.
        return 0;
    }
    // Each response of a redirect chain starts with its status line; only the last one counts.
    if (line.starts_with("HTTP/")) client->m_rawHeaderBytes.clear();
    client->m_rawHeaderBytes.append(line);
    // A blank line closes the header block of each response in a chain, so the results are
    // refreshed for each.
    if (line == "\r\n" || line == "\n") client->ParseResponseHeaders();
    return bytes;
}

size_t WinHttpClient::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<WinHttpClient*>(self);
    const size_t bytes = size * count;
    // Returning 0 for a piece that holds data ends the transfer as a write error.
    if (client->m_abort.load()) return 0;
    client->NotifyProgress(static_cast<int64_t>(client->m_body.size()));
    return client->KeepBody(data, bytes) ? bytes : 0;
}

// The buffer doubles from kInitialBodyBuffer but never beyond the bound, so a body at its bound costs no
// more than the bound.
bool WinHttpClient::KeepBody(const char* data, size_t bytes) {
    curl_off_t declared = -1;
    // Asked only before anything is stored, so a body declared too long is refused at its first
    // piece. The value stays -1 when the length is unknown.
    if (m_body.empty())
        curl_easy_getinfo(static_cast<CURL*>(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    const uint64_t bound = static_cast<uint64_t>(m_maxBodyBytes);
    // Subtracting avoids an overflow in size plus bytes, and cannot wrap while the bound stays
    // unchanged, as earlier pieces passed this test. With a bound of 100 and 90 bytes held, 10
    // more fit and 11 do not.
    if ((declared >= 0 && static_cast<uint64_t>(declared) > bound) || bytes > bound - m_body.size()) {
        m_refusal = kErrorBodyTooLarge;
        return false;
    }
    try {
        const size_t needed = m_body.size() + bytes;
        if (needed > m_body.capacity()) {
            const size_t doubled = std::max({needed, m_body.capacity() * 2, kInitialBodyBuffer});
            // Capacity 10240 with 11000 needed grows to 20480, or to 15000 if that is the bound.
            // The test above ensures that the bound covers what is needed.
            m_body.reserve(static_cast<size_t>(std::min<uint64_t>(doubled, bound)));
        }
        m_body.insert(m_body.end(), data, data + bytes);
    } catch (const std::bad_alloc&) {
        // The exception must not pass through libcurl's C code. Set as a refusal, it also prevents
        // a retry that would need the same memory.
        m_refusal = CURLE_WRITE_ERROR;
        return false;
    }
    return true;
}
