#pragma once

// Public interface of libdravel.so: the values an embedded browser component shares with the application.
// Self-contained: a caller outside the system includes only this header.

#include <cstddef>
#include <cstdint>

#define DRAVEL_EXPORT __attribute__((visibility("default")))

// Global proxy settings. The store copies the record whole and never reads or checks its fields.
struct StoreProxyInfo {
    std::int32_t nProxyType;
    char szProxyServer[512];
    std::int32_t nProxyPort;
    char szUserName[256];
    char szPassword[256];
    char szBypassList[512];
};

static_assert(sizeof(StoreProxyInfo) == 1544, "StoreProxyInfo is a fixed 1544-byte record");
static_assert(offsetof(StoreProxyInfo, nProxyPort) == 516, "StoreProxyInfo has no padding");

class Data_Browser;

// Static facade over the one shared store. Every function creates the store when it does not exist yet.
class DRAVEL_EXPORT IData_Browser {
public:
    IData_Browser();
    IData_Browser(const IData_Browser& other);
    IData_Browser& operator=(const IData_Browser& other);
    virtual ~IData_Browser();

    static void Init();
    // Same as Init: the stored values are kept.
    static void Clear();
    // Destroys the store; must not run while other calls are in progress.
    static void UnInit();

    static bool IsLoginSucceed();
    static void SetLoginSucceed(bool bSucceed);

    static double GetAppZoomX();
    static void SetAppZoomX(double dZoomX);

    // pszBuffer must hold 256 characters.
    static void GetWebSigBase64(char* pszBuffer);
    // Keeps at most 255 characters.
    static void SetWebSigBase64(const char* pszText);

    static void GetAppVersion(int& nMajor, int& nMinor, int& nBuild);
    static void SetAppVersion(int nMajor, int nMinor, int nBuild);

    static std::uint64_t GetUserID();
    static void SetUserID(std::uint64_t nUserID);

    static std::uint64_t GetServerTime();
    static void SetServerTime(std::uint64_t nServerTime);

    static bool GetGlobalProxyInfo(StoreProxyInfo* pInfo);
    static void SetGlobalProxyInfo(const StoreProxyInfo& info);

    // pszBuffer must hold 260 characters.
    static void GetAppCommFolder(wchar_t* pszBuffer);
    // Keeps at most 255 characters.
    static void SetAppCommFolder(const wchar_t* pszText);

private:
    static Data_Browser* ms_pImpl;
};
