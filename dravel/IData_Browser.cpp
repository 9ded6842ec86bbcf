/*
 * Forwards each static call to a single heap-allocated Data_Browser, which the first call creates.
 * AcquireStore finds or creates it, and ReleaseStore detaches and deletes it; both work on
 * ms_pImpl. The mutex here guards only the store's lifetime, while the values have their own lock
 * inside Data_Browser. After UnInit the next call of any other function builds a new store with
 * default values.
 */
#include "dravel/IData_Browser.h"

#include <atomic>
#include <mutex>
#include <new>

#include "dravel/Data_Browser.h"

namespace {

// Serialises creating and destroying the store. Constant-initialised: loading the library runs no code.
constinit std::mutex g_storeLifetime;

// The store, created on first use. The pointer is read without the lock once it is set.
Data_Browser* AcquireStore(Data_Browser*& slot) {
    // The slot is a plain pointer, so concurrent access to it has to go through atomic_ref
    // everywhere; a direct read of ms_pImpl elsewhere would be a data race.
    std::atomic_ref<Data_Browser*> pointer(slot);
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // fully constructed object.
    Data_Browser* store = pointer.load(std::memory_order_acquire);
    if (store != nullptr) {
        return store;
    }
    std::lock_guard<std::mutex> guard(g_storeLifetime);
    // Looks again because another thread may have created the store while this one waited; without
    // this check the second thread would replace the first store and leak it. Relaxed is enough,
    // as the mutex already orders the two.
    store = pointer.load(std::memory_order_relaxed);
    if (store == nullptr) {
        // A failed allocation gives null instead of throwing. The slot then stays null, and the
        // next call tries again.
        store = new (std::nothrow) Data_Browser();
        pointer.store(store, std::memory_order_release);
    }
    return store;
}

void ReleaseStore(Data_Browser*& slot) {
    Data_Browser* store = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_storeLifetime);
        // Taking the pointer and clearing the slot is one step, so of two UnInit calls only one
        // gets the store; the other deletes null, which does nothing.
        store = std::atomic_ref<Data_Browser*>(slot).exchange(nullptr, std::memory_order_acq_rel);
    }
    delete store;
}

}  // namespace

Data_Browser* IData_Browser::ms_pImpl = nullptr;

IData_Browser::IData_Browser() = default;

IData_Browser::IData_Browser(const IData_Browser&) = default;

IData_Browser& IData_Browser::operator=(const IData_Browser&) = default;

IData_Browser::~IData_Browser() = default;

void IData_Browser::Init() {
    AcquireStore(ms_pImpl);
}

void IData_Browser::Clear() {
    AcquireStore(ms_pImpl);
}

void IData_Browser::UnInit() {
    ReleaseStore(ms_pImpl);
}

bool IData_Browser::IsLoginSucceed() {
    Data_Browser* store = AcquireStore(ms_pImpl);
    // The fallback equals the initial value of a fresh store, so a failed allocation looks like a
    // value that was never set.
    return store != nullptr ? store->IsLoginSucceed() : false;
}

void IData_Browser::SetLoginSucceed(bool bSucceed) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetLoginSucceed(bSucceed);
    }
}

double IData_Browser::GetAppZoomX() {
    Data_Browser* store = AcquireStore(ms_pImpl);
    return store != nullptr ? store->GetAppZoomX() : 1.0;
}

void IData_Browser::SetAppZoomX(double dZoomX) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetAppZoomX(dZoomX);
    }
}

void IData_Browser::GetWebSigBase64(char* pszBuffer) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->GetWebSigBase64(pszBuffer);
    }
}

void IData_Browser::SetWebSigBase64(const char* pszText) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetWebSigBase64(pszText);
    }
}

void IData_Browser::GetAppVersion(int& nMajor, int& nMinor, int& nBuild) {
    // Without a store the three outputs keep whatever the caller put in them, so initialise them
    // before the call.
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->GetAppVersion(nMajor, nMinor, nBuild);
    }
}

void IData_Browser::SetAppVersion(int nMajor, int nMinor, int nBuild) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetAppVersion(nMajor, nMinor, nBuild);
    }
}

std::uint64_t IData_Browser::GetUserID() {
    Data_Browser* store = AcquireStore(ms_pImpl);
    return store != nullptr ? store->GetUserID() : 0;
}

void IData_Browser::SetUserID(std::uint64_t nUserID) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetUserID(nUserID);
    }
}

std::uint64_t IData_Browser::GetServerTime() {
    Data_Browser* store = AcquireStore(ms_pImpl);
    return store != nullptr ? store->GetServerTime() : 0;
}

void IData_Browser::SetServerTime(std::uint64_t nServerTime) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetServerTime(nServerTime);
    }
}

bool IData_Browser::GetGlobalProxyInfo(StoreProxyInfo* pInfo) {
    Data_Browser* store = AcquireStore(ms_pImpl);
    // False means either that no store could be created or that pInfo is null.
    return store != nullptr ? store->GetGlobalProxyInfo(pInfo) : false;
}

void IData_Browser::SetGlobalProxyInfo(const StoreProxyInfo& info) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetGlobalProxyInfo(info);
    }
}

void IData_Browser::GetAppCommFolder(wchar_t* pszBuffer) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->GetAppCommFolder(pszBuffer);
    }
}

void IData_Browser::SetAppCommFolder(const wchar_t* pszText) {
    if (Data_Browser* store = AcquireStore(ms_pImpl)) {
        store->SetAppCommFolder(pszText);
    }
}
