#pragma once
#include <json/value.h>

#include "platform/WinTypes.h"
#include "selvane/hostapi/GUID.h"
#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostReport.h"

class CPluginNetwork;

// What the HK and US trade servers share: finding the host's trade and report services, reporting each
// request. The request handlers are not part of the servers yet: a request is reported and gets no reply.
class CTradeServerBase {
public:
    explicit CTradeServerBase(const GUID& tradeServiceId) : m_tradeServiceId(tradeServiceId) {}

    void Init(IHostCore* host, CPluginNetwork* network);
    void UnInit();
    void SetTradeReqData(int protocol, Json::Value& request, SOCKET socket);
    void NotifySocketClosed(SOCKET socket);

protected:
    ~CTradeServerBase() = default;

private:
    const GUID m_tradeServiceId;
    IHostCore* m_pHost = nullptr;
    void* m_pTrade = nullptr;
    IHostReport* m_pReport = nullptr;
    CPluginNetwork* m_pNetwork = nullptr;
};
