#pragma once
#include <json/value.h>

#include "platform/WinTypes.h"
#include "selvane/frame/TimerMsgWndEx.h"
#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/hostapi/IHostReport.h"
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"

class CPluginNetwork;

// The quote half of the plug-in: finds the host's quote services, owns the stock-id cache and receives
// the host's quote callbacks. The request handlers are not part of this server yet: a request is reported
// to the host and gets no reply.
class CPluginQuoteServer : public IQuoteInfoCallback, public IQuoteKLCallback, public CTimerWndInterface {
public:
    CPluginQuoteServer() = default;
    ~CPluginQuoteServer() override;

    void Init(IHostCore* host, CPluginNetwork* network);
    void UnInit();
    void SetQuoteReqData(int protocol, Json::Value& request, SOCKET socket);
    void NotifySocketClosed(SOCKET socket);

    // IQuoteInfoCallback
    void OnBasicPriceUpdate(INT64) override {}
    void OnGearPriceUpdate(INT64) override {}
    void OnRTDataUpdate(INT64) override {}
    void OnKLDataUpdate(INT64, int) override {}
    void OnBrokerQueueUpdate(INT64) override {}
    void OnSnapshotResult(int, const HostSnapshotRecord*, int) override {}
    void OnPlatesetIDsResult(int, int) override {}
    void OnPlateSubIDsResult(int, int) override {}
    void OnPushBatchBasic(INT64, SOCKET) override {}
    void OnPushGearPrice(INT64, SOCKET) override {}
    void OnPushTickerPrice(INT64, SOCKET) override {}
    void OnPushKLData(INT64, SOCKET, int) override {}
    void OnPushRTData(INT64, SOCKET) override {}
    void OnPushBrokerQueue(INT64, SOCKET) override {}
    void OnMarketStateChanged(int, INT64, INT64) override {}
    void OnPushHeartBeat(SOCKET, INT64) override {}
    void OnHisKLPointsResult(int, const HostKLItem*, int) override {}

    // IQuoteKLCallback
    void OnRTDataResult(int, int) override {}
    void OnKLDataResult(int, int) override {}

    // CTimerWndInterface
    void OnTimeEvent(int) override {}

private:
    IHostCore* m_pHost = nullptr;
    IHostQuoteData* m_pQuoteData = nullptr;
    IHostQuoteRequest* m_pQuoteRequest = nullptr;
    IHostReport* m_pReport = nullptr;
    CPluginNetwork* m_pNetwork = nullptr;
};
