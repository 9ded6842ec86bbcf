/*
 * Keeps the values shared between the browser component and the application, and hands them out as
 * copies, so no caller holds a reference into the store. Each accessor passes its reads or writes
 * as a lambda to Locked, which runs it between entering and leaving the one lock. Null pointers
 * are turned away before the lock is taken. The two texts are copied with fixed bounds, not with
 * lengths supplied by the caller.
 */
#include "dravel/Data_Browser.h"

#include <type_traits>

#include "qvbase/QvAssert.h"
#include "qvbase/QvStrCopy.h"

namespace {

// The source locations reported for null arguments, kept stable for the logs of existing installations.
constexpr const char* kAssertFile = "Data_Browser.cpp";
constexpr int kLineGetWebSig = 61;
constexpr int kLineSetWebSig = 69;
constexpr int kLineSetCommFolder = 154;

// Texts are stored with a smaller bound than the folder's room, so a stored folder has at most 255
// characters.
constexpr int kStoreTextBound = 256;

}  // namespace

Data_Browser::Data_Browser() = default;

Data_Browser::~Data_Browser() = default;

template <typename Action>
auto Data_Browser::Locked(Action action) {
    m_lock.EnterCriticalSection(false);
    // decltype only inspects the call, so the action still runs once. The branches are separate
    // because a void result cannot be held in a variable.
    if constexpr (std::is_void_v<decltype(action())>) {
        action();
        m_lock.LeaveCriticalSection(false);
    } else {
        // The value is taken into a local while the lock is held, which leaves room to release the
        // lock before returning it.
        auto result = action();
        m_lock.LeaveCriticalSection(false);
        return result;
    }
}

bool Data_Browser::IsLoginSucceed() {
    return Locked([&] { return m_bLoginSucceed; });
}

void Data_Browser::SetLoginSucceed(bool bSucceed) {
    Locked([&] { m_bLoginSucceed = bSucceed; });
}

double Data_Browser::GetAppZoomX() {
    return Locked([&] { return m_dAppZoomX; });
}

void Data_Browser::SetAppZoomX(double dZoomX) {
    Locked([&] { m_dAppZoomX = dZoomX; });
}

void Data_Browser::GetWebSigBase64(char* pszBuffer) {
    if (pszBuffer == nullptr) {
        QvAssert_Log(kAssertFile, kLineGetWebSig, "pszBuffer != NULL");
        return;
    }
    // The bound is the size of the stored array; the room behind pszBuffer cannot be checked here.
    Locked([&] { Qv::StrCopy(pszBuffer, m_szWebSigBase64, kWebSigLength); });
}

void Data_Browser::SetWebSigBase64(const char* pszText) {
    if (pszText == nullptr) {
        // A null text leaves the previous one in place.
        QvAssert_Log(kAssertFile, kLineSetWebSig, "pszText != NULL");
        return;
    }
    Locked([&] { Qv::StrCopy(m_szWebSigBase64, pszText, kStoreTextBound); });
}

void Data_Browser::GetAppVersion(int& nMajor, int& nMinor, int& nBuild) {
    // One lock span covers all three parts, so a reader cannot get the major number of one version
    // with the build number of another.
    Locked([&] {
        nMajor = m_nVersionMajor;
        nMinor = m_nVersionMinor;
        nBuild = m_nVersionBuild;
    });
}

void Data_Browser::SetAppVersion(int nMajor, int nMinor, int nBuild) {
    Locked([&] {
        m_nVersionMajor = nMajor;
        m_nVersionMinor = nMinor;
        m_nVersionBuild = nBuild;
    });
}

std::uint64_t Data_Browser::GetUserID() {
    return Locked([&] { return m_nUserID; });
}

void Data_Browser::SetUserID(std::uint64_t nUserID) {
    Locked([&] { m_nUserID = nUserID; });
}

std::uint64_t Data_Browser::GetServerTime() {
    return Locked([&] { return m_nServerTime; });
}

void Data_Browser::SetServerTime(std::uint64_t nServerTime) {
    Locked([&] { m_nServerTime = nServerTime; });
}

bool Data_Browser::GetGlobalProxyInfo(StoreProxyInfo* pInfo) {
    if (pInfo == nullptr) {
        return false;
    }
    // Copies the whole record in one lock span, so server and port come from the same
    // SetGlobalProxyInfo call. Before the first such call the caller gets a zeroed record and
    // still true.
    Locked([&] { *pInfo = m_proxyInfo; });
    return true;
}

void Data_Browser::SetGlobalProxyInfo(const StoreProxyInfo& info) {
    Locked([&] { m_proxyInfo = info; });
}

void Data_Browser::GetAppCommFolder(wchar_t* pszBuffer) {
    if (pszBuffer == nullptr) {
        return;
    }
    Locked([&] { Qv::StrCopy(pszBuffer, m_szAppCommFolder, kCommFolderLength); });
}

void Data_Browser::SetAppCommFolder(const wchar_t* pszText) {
    if (pszText == nullptr) {
        QvAssert_Log(kAssertFile, kLineSetCommFolder, "pszText != NULL");
        return;
    }
    Locked([&] { Qv::StrCopy(m_szAppCommFolder, pszText, kStoreTextBound); });
}
