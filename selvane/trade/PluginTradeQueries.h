#pragma once
// The account, position, order, deal and history queries of both markets. They are not served yet: the
// server reports each request to the host as usual and no reply follows; host answers are dropped.
// Window thread.
#include <json/value.h>

#include "platform/WinTypes.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeServerBase.h"

template <class Market>
class CTradeQueryShell {
public:
    bool Init(CTradeServerBase<Market>* server, typename Market::Trade* trade, IHostQuoteData* = nullptr) {
        if (m_pServer != nullptr || server == nullptr || trade == nullptr) return false;
        m_pServer = server;
        m_pTrade = trade;
        return true;
    }
    void UnInit() {
        m_pServer = nullptr;
        m_pTrade = nullptr;
    }
    void SetTradeReqData(int, Json::Value&, SOCKET) {}
    template <class... Answer>
    void OnQueryResult(const Answer&...) {}
    void NotifySocketClosed(SOCKET) {}

private:
    CTradeServerBase<Market>* m_pServer = nullptr;
    typename Market::Trade* m_pTrade = nullptr;
};

class CPluginQueryHKAccInfo : public CTradeQueryShell<HKTrade> {};
class CPluginQueryHKOrder : public CTradeQueryShell<HKTrade> {};
class CPluginQueryHKPosition : public CTradeQueryShell<HKTrade> {};
class CPluginQueryHKDeal : public CTradeQueryShell<HKTrade> {};
class CPluginQueryHKHisOrder : public CTradeQueryShell<HKTrade> {};
class CPluginQueryHKHisDeal : public CTradeQueryShell<HKTrade> {};
class CPluginQueryUSAccInfo : public CTradeQueryShell<USTrade> {};
class CPluginQueryUSOrder : public CTradeQueryShell<USTrade> {};
class CPluginQueryUSPosition : public CTradeQueryShell<USTrade> {};
class CPluginQueryUSDeal : public CTradeQueryShell<USTrade> {};
class CPluginQueryUSHisOrder : public CTradeQueryShell<USTrade> {};
class CPluginQueryUSHisDeal : public CTradeQueryShell<USTrade> {};
