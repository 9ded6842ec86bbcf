#pragma once
// The order push (6200, 7200) to one connection: an order state identical to the last one pushed for that
// order to that connection is not pushed again. Window thread.
#include <map>
#include <utility>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"
#include "selvane/trade/OrderDealTraits.h"
#include "selvane/trade/TradeServerBase.h"

template <class Market>
class CPluginPushOrder {
public:
    using Trade = typename Market::Trade;
    using Item = typename OrderDealTraits<Market>::OrderPush::Ret;

    CPluginPushOrder() = default;
    CPluginPushOrder(const CPluginPushOrder&) = delete;
    CPluginPushOrder& operator=(const CPluginPushOrder&) = delete;
    virtual ~CPluginPushOrder() = default;

    void Init(CTradeServerBase<Market>* server, Trade* trade);
    void UnInit();
    // env is the environment the push shows.
    void PushOrder(const HostOrderRecord* order, int env, SOCKET socket);
    void NotifySocketClosed(SOCKET socket);

private:
    CTradeServerBase<Market>* m_pServer = nullptr;
    Trade* m_pTrade = nullptr;
    std::map<std::pair<INT64, SOCKET>, Item> m_lastPushed;
};
using CPluginPushHKOrder = CPluginPushOrder<HKTrade>;
using CPluginPushUSOrder = CPluginPushOrder<USTrade>;
