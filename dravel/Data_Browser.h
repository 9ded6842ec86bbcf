/*
 * Holds one set of shared values behind a single lock, with a getter and a setter for each. The
 * texts and the proxy record are stored inside the object at fixed sizes, so a setter copies its
 * input and the caller may free it afterwards. Nothing here creates the object; IData_Browser does
 * that and forwards its static calls to it.
 */
#pragma once

#include <cstdint>

#include "dravel/IData_Browser.h"
#include "qvbase/QvCriticalSection.h"

// The one store of shared values. Every read and write of a value happens under m_lock.
class Data_Browser {
public:
    static constexpr int kWebSigLength = 256;
    static constexpr int kCommFolderLength = 260;

    Data_Browser();
    virtual ~Data_Browser();

    Data_Browser(const Data_Browser&) = delete;
    Data_Browser& operator=(const Data_Browser&) = delete;

    bool IsLoginSucceed();
    void SetLoginSucceed(bool bSucceed);
    double GetAppZoomX();
    void SetAppZoomX(double dZoomX);
    void GetWebSigBase64(char* pszBuffer);
    void SetWebSigBase64(const char* pszText);
    void GetAppVersion(int& nMajor, int& nMinor, int& nBuild);
    void SetAppVersion(int nMajor, int nMinor, int nBuild);
    std::uint64_t GetUserID();
    void SetUserID(std::uint64_t nUserID);
    std::uint64_t GetServerTime();
    void SetServerTime(std::uint64_t nServerTime);
    bool GetGlobalProxyInfo(StoreProxyInfo* pInfo);
    void SetGlobalProxyInfo(const StoreProxyInfo& info);
    void GetAppCommFolder(wchar_t* pszBuffer);
    void SetAppCommFolder(const wchar_t* pszText);

private:
    // The body is in the .cpp and the return type is deduced, so accessors that use it must be
    // defined there too, not inline in this header.
    template <typename Action>
    auto Locked(Action action);

    QvCriticalSection m_lock;
    bool m_bLoginSucceed = false;
    // IData_Browser::GetAppZoomX falls back to the same 1.0 when no store can be created.
    double m_dAppZoomX = 1.0;
    char m_szWebSigBase64[kWebSigLength] = {};
    wchar_t m_szAppCommFolder[kCommFolderLength] = {};
    std::int32_t m_nVersionMajor = 0;
    std::int32_t m_nVersionMinor = 0;
    std::int32_t m_nVersionBuild = 0;
    std::uint64_t m_nUserID = 0;
    std::uint64_t m_nServerTime = 0;
    StoreProxyInfo m_proxyInfo = {};
};
