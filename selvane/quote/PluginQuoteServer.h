#pragma once
// The quote half of the plug-in, a member of CPluginModule. It finds the host's quote services, owns the
// stock-id cache and the handlers and push senders that selvane/quote/QuoteProtocols.h declares, routes each
// request 1001-1999 to the handler of its row (404 for numbers nobody serves), forwards the host's quote
// callbacks, subscribes stocks for the subscription handlers, pulls the intraday and K-line data of a market
// again after its state changed, and sends the heartbeat push. Everything runs on the plug-in's window
// thread; the host is expected to call the two callback interfaces there too.
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"

class CPluginNetwork;
class IHostCore;
class IHostQuoteData;
class IHostQuoteRequest;
class IHostReport;
struct QuoteHandlers;

// Data of one stock to pull again after a market-state change.
struct RePullItem {
    INT64 stockId = 0;
    int stockSubType = 0;  // 5 intraday data, 6-13 K-lines
    int cookie = 0;        // of the outstanding host pull; 0 = none
    int failures = 0;
    int ticks = 0;  // re-pull ticks waited for the outstanding pull
};

class CPluginQuoteServer : public IQuoteInfoCallback, public IQuoteKLCallback, public CTimerWndInterface {
public:
    static constexpr int kRePullTimerEvent = 100;
    static constexpr UINT kRePullTickMs = 1000;
    static constexpr int kRePullTimeoutTicks = 10;  // a pull unanswered for more ticks counts as failed
    static constexpr int kRePullMaxFailures = 3;

    CPluginQuoteServer();
    CPluginQuoteServer(const CPluginQuoteServer&) = delete;
    CPluginQuoteServer& operator=(const CPluginQuoteServer&) = delete;
    ~CPluginQuoteServer() override;

    void Init(IHostCore* host, CPluginNetwork* network);
    void UnInit();
    // Reports the request to the host, then routes it.
    void SetQuoteReqData(int protocol, const Json::Value& request, SOCKET socket);
    // Tells the host, then every handler that keeps something per connection.
    void NotifySocketClosed(SOCKET socket);

    // For the handlers: the host's result code; 1 without the quote-request service (and, with no host call,
    // for kind 3 and kinds outside 1-14).
    int SubscribeStock(const char* code, int market, int stockSubType, bool subscribe, SOCKET socket);
    // Pulls; the host writes the cookie during the call. 1 without the quote-request service.
    int RequestRTData(int* cookie, const char* code, int market);
    int RequestKLData(int* cookie, const char* code, int market, int klType);
    int RequestPlatesetIDs(int* cookie, INT64 platesetId);
    int RequestPlateSubIDs(int* cookie, INT64 plateId);
    int RequestHisKLPoints(int* cookie, const INT64* stockIds, int stockCount,
                           const wchar_t* const* timePoints, int timePointCount, int klType, int rehabType,
                           int noDataMode, int maxKLNum);
    CPluginNetwork* Network() const { return m_pNetwork; }

    void AddRePullItem(INT64 stockId, int stockSubType);
    void OnRePullResult(int cookie, int result);
    const std::vector<RePullItem>& RePullList() const { return m_rePullList; }

    // IQuoteInfoCallback
    void OnBasicPriceUpdate(INT64 stockId) override;
    void OnGearPriceUpdate(INT64 stockId) override;
    void OnRTDataUpdate(INT64 stockId) override;
    void OnKLDataUpdate(INT64 stockId, int klType) override;
    void OnBrokerQueueUpdate(INT64 stockId) override;
    void OnSnapshotResult(int cookie, const HostSnapshotRecord* records, int count) override;
    void OnPlatesetIDsResult(int result, int cookie) override;
    void OnPlateSubIDsResult(int result, int cookie) override;
    void OnPushBatchBasic(INT64 stockId, SOCKET socket) override;
    void OnPushGearPrice(INT64 stockId, SOCKET socket) override;
    void OnPushTickerPrice(INT64 stockId, SOCKET socket) override;
    void OnPushKLData(INT64 stockId, SOCKET socket, int stockSubType) override;
    void OnPushRTData(INT64 stockId, SOCKET socket) override;
    void OnPushBrokerQueue(INT64 stockId, SOCKET socket) override;
    void OnMarketStateChanged(int market, INT64 oldState, INT64 newState) override;
    void OnPushHeartBeat(SOCKET socket, INT64 timeStamp) override;
    void OnHisKLPointsResult(int cookie, const HostKLItem* items, int count) override;

    // IQuoteKLCallback
    void OnRTDataResult(int cookie, int result) override;
    void OnKLDataResult(int cookie, int result) override;

    // CTimerWndInterface: the re-pull tick.
    void OnTimeEvent(int event) override;

private:
    bool IsInitialised() const { return m_pHost != nullptr; }
    template <class Handler>
    Handler& Get();
    void InitHandlers();
    void UnInitHandlers();
    void SendUnknownProtocol(int protocol, SOCKET socket);
    using PlateRequest = int (IHostQuoteRequest::*)(const GUID*, INT64, int*);
    int RequestPlates(PlateRequest request, int* cookie, INT64 id);
    void EnsureRePullTick();
    void StopRePullTick();
    void TimeOutRePull(RePullItem& item);
    bool PullAgain(RePullItem& item);
    void CountRePullFailure(std::vector<RePullItem>::iterator item);

    IHostCore* m_pHost = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    IHostQuoteRequest* m_pQuoteRequest = nullptr;
    IHostReport* m_pReport = nullptr;
    CPluginNetwork* m_pNetwork = nullptr;

    std::unique_ptr<QuoteHandlers> m_handlers;

    CTimerMsgWndEx m_timerWnd;
    int m_rePullTimerEvent = 0;            // kRePullTimerEvent while the tick runs
    std::vector<RePullItem> m_rePullList;  // in insertion order
};
