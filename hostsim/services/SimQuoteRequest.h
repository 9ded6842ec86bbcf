#pragma once
// IHostQuoteRequest over the simulated market: subscriptions per connection, pulls of intraday data and
// K-lines (answered later by the market through IQuoteKLCallback), K-lines at time points, snapshots and
// plate-list fetches (answered later through IQuoteInfoCallback), closed connections, the user switch
// (recorded without its password digest, never answered). Every call is recorded; result codes are those of
// HostResults.h.
#include "hostsim/market/SimMarket.h"
#include "hostsim/recording/CallRecorder.h"
#include "selvane/hostapi/IHostQuoteRequest.h"

namespace hostsim {

class SimQuoteRequest : public IHostQuoteRequest {
public:
    // refusePulls: pulls, K-line point queries, snapshots and plate fetches are refused at the call
    // (HOST_NOT_ALLOWED) while subscriptions still succeed.
    SimQuoteRequest(SimMarket& market, CallRecorder& recorder, bool refusePulls);
    virtual ~SimQuoteRequest() = default;
    // Set before the plug-in runs: snapshots and plate fetches are accepted without writing a cookie, as a
    // faulty host might; their answers still carry the cookie the market gave.
    void SetCookieless(bool cookieless) { m_cookieless = cookieless; }

    int SubscribeBasicPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                            SOCKET socket) override;
    int SubscribeGearPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                           SOCKET socket) override;
    int SubscribeTicker(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                        SOCKET socket) override;
    int SubscribeRTData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                        SOCKET socket) override;
    int SubscribeKLData(const GUID* plugin, const wchar_t* code, int market, bool subscribe, int stockSubType,
                        SOCKET socket) override;
    int SubscribeBrokerQueue(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                             SOCKET socket) override;
    int RequestRTData(const GUID* plugin, int* cookie, const wchar_t* code, int market) override;
    int RequestKLData(const GUID* plugin, int* cookie, const wchar_t* code, int market, int klType) override;
    int RequestSnapshot(const GUID* plugin, const INT64* stockIds, int count, int* cookie) override;
    void CancelSnapshot(int cookie) override;
    void NotifySocketClosed(const GUID* plugin, SOCKET socket) override;
    int RequestPlatesetIDs(const GUID* plugin, INT64 platesetId, int* cookie) override;
    int RequestPlateSubIDs(const GUID* plugin, INT64 plateId, int* cookie) override;
    void SwitchUser(INT64 userId, const char* passwordMD5) override;
    int RequestHisKLPoints(const GUID* plugin, const INT64* stockIds, int stockCount,
                           const wchar_t* const* timePoints, int timePointCount, int klType, int rehabType,
                           int noDataMode, int maxKLNum, int* cookie) override;

private:
    int Subscribe(const GUID* plugin, const wchar_t* code, int market, bool subscribe, int kind,
                  SOCKET socket);
    // klType 0 pulls intraday data.
    int Pull(const GUID* plugin, int* cookie, const wchar_t* code, int market, int klType);
    int FetchPlateList(const GUID* plugin, PullKind kind, INT64 groupId, int* cookie);

    SimMarket& m_market;
    CallRecorder& m_recorder;
    const bool m_refusePulls;
    bool m_cookieless = false;
};

}  // namespace hostsim
