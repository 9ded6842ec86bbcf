/*
 * Stands in for a plug-in so that a test can see which quote callbacks the host makes. The host
 * gets the two callback interfaces through GetQuoteInfoCallback and GetQuoteKLCallback, and each
 * callback goes through Keep, which stores it, runs the hook and then sets the event. Of and Count
 * read the stored calls under the same lock and may be used while callbacks arrive. SetHook and
 * SignalOn take no lock, so they belong before the callbacks they are meant for.
 */
#pragma once
// A plug-in object for the host's own tests: it offers the two quote callbacks and keeps every call made
// on them (name, numbers, thread). A hook may run inside each call, as the plug-in reads the host there.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/WindowThread.h"
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"
#include "selvane/hostapi/IVkPluginMoudle.h"

namespace hosttest {

struct Callback {
    std::string name;
    // The callback's numeric arguments in their own order: OnKLDataUpdate(7, 1) is kept as {7, 1}.
    // Pointers to records are left out.
    std::vector<long long> numbers;
    std::thread::id thread;
};

class QuoteCallbackSpy : public IVkPluginMoudle, public IQuoteInfoCallback, public IQuoteKLCallback {
public:
    void Init(IHostCore*) override {}
    int UnInit() override { return 0; }
    const wchar_t* GetName() override { return L"QuoteCallbackSpy"; }
    GUID GetGUID() override { return PLUGIN_GUID_SELVANE; }
    int ShowDialog(void*) override { return 0; }
    // The cast matters: with several base classes each interface has its own address inside the
    // object, and a void* can only be turned back into the type it was made from.
    void GetQuoteInfoCallback(void** out) override { *out = static_cast<IQuoteInfoCallback*>(this); }
    void GetQuoteKLCallback(void** out) override { *out = static_cast<IQuoteKLCallback*>(this); }
    // Writes nothing, so the caller's pointer keeps the value it had.
    void GetTradeCallBack_HK(void**) override {}
    void GetTradeCallBack_US(void**) override {}

    void OnBasicPriceUpdate(INT64 id) override { Keep("OnBasicPriceUpdate", {id}); }
    void OnGearPriceUpdate(INT64 id) override { Keep("OnGearPriceUpdate", {id}); }
    void OnRTDataUpdate(INT64 id) override { Keep("OnRTDataUpdate", {id}); }
    void OnKLDataUpdate(INT64 id, int klType) override { Keep("OnKLDataUpdate", {id, klType}); }
    void OnBrokerQueueUpdate(INT64 id) override { Keep("OnBrokerQueueUpdate", {id}); }
    // Only the count is kept, so the spy holds no pointer to the records after the call returns.
    void OnSnapshotResult(int cookie, const HostSnapshotRecord*, int count) override {
        Keep("OnSnapshotResult", {cookie, count});
    }
    void OnPlatesetIDsResult(int result, int cookie) override {
        Keep("OnPlatesetIDsResult", {result, cookie});
    }
    void OnPlateSubIDsResult(int result, int cookie) override {
        Keep("OnPlateSubIDsResult", {result, cookie});
    }
    void OnPushBatchBasic(INT64 id, SOCKET socket) override { Keep("OnPushBatchBasic", {id, socket}); }
    void OnPushGearPrice(INT64 id, SOCKET socket) override { Keep("OnPushGearPrice", {id, socket}); }
    void OnPushTickerPrice(INT64 id, SOCKET socket) override { Keep("OnPushTickerPrice", {id, socket}); }
    void OnPushKLData(INT64 id, SOCKET socket, int kind) override {
        Keep("OnPushKLData", {id, socket, kind});
    }
    void OnPushRTData(INT64 id, SOCKET socket) override { Keep("OnPushRTData", {id, socket}); }
    void OnPushBrokerQueue(INT64 id, SOCKET socket) override { Keep("OnPushBrokerQueue", {id, socket}); }
    void OnMarketStateChanged(int market, INT64 oldState, INT64 newState) override {
        Keep("OnMarketStateChanged", {market, oldState, newState});
    }
    void OnPushHeartBeat(SOCKET socket, INT64 stamp) override { Keep("OnPushHeartBeat", {socket, stamp}); }
    void OnHisKLPointsResult(int cookie, const HostKLItem*, int count) override {
        Keep("OnHisKLPointsResult", {cookie, count});
    }
    void OnRTDataResult(int cookie, int result) override { Keep("OnRTDataResult", {cookie, result}); }
    void OnKLDataResult(int cookie, int result) override { Keep("OnKLDataResult", {cookie, result}); }

    // Returns copies in the order of arrival, so the result stays valid while further calls are
    // added.
    std::vector<Callback> Of(const std::string& name) const {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Callback> found;
        for (const Callback& call : m_calls) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls.size();
    }
    // Runs inside every callback, after it was kept.
    void SetHook(std::function<void(const Callback&)> hook) { m_hook = std::move(hook); }
    // Set once a callback of that name arrived.
    void SignalOn(const std::string& name, platform::Event* event) {
        // One name and one event at a time: a later call replaces both, and a null event turns
        // signalling off. The event is not owned and has to outlive the callbacks.
        m_signalName = name;
        m_signal = event;
    }

private:
    void Keep(const char* name, std::vector<long long> numbers) {
        Callback call{name, std::move(numbers), std::this_thread::get_id()};
        {
            // Held only while storing: a hook may call Of or Count, which lock the same
            // non-recursive mutex and would deadlock if it were still held.
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.push_back(call);
        }
        // The hook gets the local copy, as a reference into m_calls could be left dangling when
        // another call makes the vector grow.
        if (m_hook) m_hook(call);
        // Set last, so a test woken by the event finds the call stored and its hook finished.
        if (m_signal != nullptr && call.name == m_signalName) m_signal->Set();
    }

    mutable std::mutex m_lock;
    std::vector<Callback> m_calls;
    std::function<void(const Callback&)> m_hook;
    std::string m_signalName;
    platform::Event* m_signal = nullptr;
};

}  // namespace hosttest
