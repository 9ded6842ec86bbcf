/*
 * Fetches one URL with a GET on the calling thread, saves the body and holds the result for a
 * later report. Download stores the name, path, URL and sink, sends the request, then sets the
 * success and done flags. NotifyFinish hands the stored values to the sink and clears them, so one
 * download is reported at most once. AbortRequest reaches a running request through the same
 * client object.
 */
#include "tarvik/core/HistDataDownloader.h"

#include <utility>

#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDataPaths.h"

namespace {
constexpr const char* kModule = "HistDataDownloader";
}

CHistDataDownloader::CHistDataDownloader() : m_client(std::make_unique<WinHttpClient>(L"")) {}

CHistDataDownloader::~CHistDataDownloader() {
    if (m_client) m_client->Abort();
    m_client.reset();
    m_dispatcher = nullptr;
}

bool CHistDataDownloader::Download(const wchar_t* name, const wchar_t* path, const wchar_t* url,
                                   IHistDataDownloadSink* dispatcher, int64_t maxBodyBytes) {
    // A refused call changes nothing, so the flags and values of an earlier download stay in
    // place.
    if (!name || !url || !dispatcher || !m_client) return false;
    // The name is appended directly, so the cache folder has to end in a separator.
    m_path = (path && *path) ? std::wstring(path) : GetDownloadCacheDir() + name;
    m_name = name;
    m_url = url;
    m_dispatcher = dispatcher;

    m_client->SetRequestUrl(m_url);
    m_client->SetCharset(L"utf-8");
    m_client->ClearPostData();
    m_client->SetMaxBodyBytes(maxBodyBytes);
    const bool received = m_client->SendHttpRequest(L"GET", nullptr);
    // A body that cannot be saved whole is no download: the retry path takes it.
    const bool success = received && m_client->SaveResponseToFile(m_path);
    if (!received)
        LogFailure();
    else if (!success)
        LogSaveFailure();
    m_success = success ? 1 : 0;
    m_done = 1;
    return success;
}

void CHistDataDownloader::LogFailure() const {
    WriteHistLogFormat(HIST_LOG_ERROR, kModule, __LINE__, L"download failed, error=%d, status=%ls, file=%ls",
                       m_client->GetLastError(), m_client->GetStatusText().c_str(), m_name.c_str());
}

void CHistDataDownloader::LogSaveFailure() const {
    WriteHistLogFormat(HIST_LOG_ERROR, kModule, __LINE__,
                       L"download failed, body of %lld bytes not saved, file=%ls",
                       static_cast<long long>(m_client->GetResponseBody().size()), m_name.c_str());
}

void CHistDataDownloader::NotifyFinish(bool success) {
    if (!m_dispatcher) return;
    // The members are emptied before the callback, so a sink that starts a new Download from
    // inside it keeps the new values, and a second NotifyFinish does nothing.
    IHistDataDownloadSink* dispatcher = std::exchange(m_dispatcher, nullptr);
    const std::wstring name = std::exchange(m_name, std::wstring());
    const std::wstring path = std::exchange(m_path, std::wstring());
    const std::wstring url = std::exchange(m_url, std::wstring());
    dispatcher->OnDownloadFileFinish(success, name, path, url);
}

void CHistDataDownloader::AbortRequest() {
    if (m_client) m_client->Abort();
}
