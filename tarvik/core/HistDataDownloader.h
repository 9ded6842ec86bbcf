#pragma once
// Runs one download to its end on the calling thread and keeps its outcome until the dispatcher's next
// tick collects it with NotifyFinish.

#include <memory>
#include <string>

#include "tarvik/core/HistDataDownloadSink.h"
#include "tarvik/core/WinHttpClient.h"

class CHistDataDownloader {
public:
    CHistDataDownloader();
    virtual ~CHistDataDownloader();
    CHistDataDownloader(const CHistDataDownloader&) = delete;
    CHistDataDownloader& operator=(const CHistDataDownloader&) = delete;

    // path null or empty: the download cache folder + name. True when the body was received and saved; a
    // body past maxBodyBytes is refused as it arrives, a failed download.
    bool Download(const wchar_t* name, const wchar_t* path, const wchar_t* url,
                  IHistDataDownloadSink* dispatcher, int64_t maxBodyBytes = WinHttpClient::kUnboundedBody);
    void NotifyFinish(bool success);

    // Any thread: stops a running request at its next check.
    void AbortRequest();

    bool IsDone() const { return m_done != 0; }
    void ClearDone() { m_done = 0; }
    bool GetSuccess() const { return m_success != 0; }
    WinHttpClient* GetHttpClient() { return m_client.get(); }

private:
    void LogFailure() const;
    void LogSaveFailure() const;

    int m_success = 0;
    int m_done = 0;
    std::unique_ptr<WinHttpClient> m_client;
    IHistDataDownloadSink* m_dispatcher = nullptr;
    std::wstring m_url;
    std::wstring m_name;
    std::wstring m_path;
};
