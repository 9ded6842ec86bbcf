#include "selvane/quote/PluginQuoteServer.h"

#include "selvane/service/HostServices.h"
#include "selvane/service/StockIDCache.h"

CPluginQuoteServer::~CPluginQuoteServer() {
    UnInit();
}

void CPluginQuoteServer::Init(IHostCore* host, CPluginNetwork* network) {
    if (m_pHost != nullptr || host == nullptr || network == nullptr) return;
    m_pNetwork = network;
    m_pHost = host;
    m_pQuoteData = AskHostService<IHostQuoteData>(host, IID_IHostQuoteData);
    m_pQuoteRequest = AskHostService<IHostQuoteRequest>(host, IID_IHostQuoteRequest);
    m_pReport = AskHostService<IHostReport>(host, IID_IHostReport);
    if (m_pQuoteData == nullptr || m_pQuoteRequest == nullptr || m_pReport == nullptr) {
        m_pHost = nullptr;
        m_pQuoteData = nullptr;
        m_pQuoteRequest = nullptr;
        m_pReport = nullptr;
        m_pNetwork = nullptr;
        return;
    }
    CStockIDCache::CreateInstance(m_pQuoteData);
}

void CPluginQuoteServer::UnInit() {
    if (m_pHost == nullptr) return;
    m_pQuoteData = nullptr;
    m_pQuoteRequest = nullptr;
    m_pHost = nullptr;
    m_pNetwork = nullptr;
    m_pReport = nullptr;
    CStockIDCache::DestroyInstance();
}

void CPluginQuoteServer::SetQuoteReqData(int protocol, Json::Value&, SOCKET) {
    if (m_pHost == nullptr) return;
    m_pReport->ReportRequest(&PLUGIN_GUID_SELVANE, protocol);
}

void CPluginQuoteServer::NotifySocketClosed(SOCKET socket) {
    if (m_pQuoteRequest != nullptr) m_pQuoteRequest->NotifySocketClosed(&PLUGIN_GUID_SELVANE, socket);
}
