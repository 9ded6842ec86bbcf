#include "selvane/trade/TradeServerBase.h"

#include "selvane/service/HostServices.h"

void CTradeServerBase::Init(IHostCore* host, CPluginNetwork* network) {
    if (m_pHost != nullptr || host == nullptr || network == nullptr) return;
    m_pNetwork = network;
    m_pHost = host;
    m_pTrade = AskHostService<void>(host, m_tradeServiceId);
    m_pReport = AskHostService<IHostReport>(host, IID_IHostReport);
    if (m_pTrade == nullptr || m_pReport == nullptr) UnInit();
}

void CTradeServerBase::UnInit() {
    m_pHost = nullptr;
    m_pTrade = nullptr;
    m_pReport = nullptr;
    m_pNetwork = nullptr;
}

void CTradeServerBase::SetTradeReqData(int protocol, Json::Value&, SOCKET) {
    if (m_pHost == nullptr) return;
    m_pReport->ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
}

void CTradeServerBase::NotifySocketClosed(SOCKET) {}
