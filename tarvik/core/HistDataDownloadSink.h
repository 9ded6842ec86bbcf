#pragma once
// What a finished download is reported to: the dispatcher implements it.

#include <string>

class IHistDataDownloadSink {
public:
    virtual void OnDownloadFileFinish(bool success, const std::wstring& name, const std::wstring& path,
                                      const std::wstring& url) = 0;

protected:
    ~IHistDataDownloadSink() = default;
};
