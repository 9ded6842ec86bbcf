#pragma once
// The Hong Kong trade server: routes 6003-6999 to its handlers after reporting each request to the host,
// and is the host's callback object for HK trading, whose answers and events it hands to the handler that
// waits for them. Window thread.
#include <json/value.h>

#include <tuple>

#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/trade/PluginChangeOrder.h"
#include "selvane/trade/PluginPlaceOrder.h"
#include "selvane/trade/PluginPushDeal.h"
#include "selvane/trade/PluginPushOrder.h"
#include "selvane/trade/PluginSetOrderStatus.h"
#include "selvane/trade/PluginSubOrderDeal.h"
#include "selvane/trade/PluginTradeQueries.h"
#include "selvane/trade/PluginUnlockTrade.h"
#include "selvane/trade/TradeServerBase.h"

class CPluginHKTradeServer : public ITradeCallBack_HK, public CTradeServer<CPluginHKTradeServer, HKTrade> {
public:
    CPluginHKTradeServer() = default;
    ~CPluginHKTradeServer() override { UnInit(); }

    // After the quote server and before the US server; last, the unlock registry forgets the connection.
    void NotifySocketClosed(SOCKET socket);

    // Request number -> handler; exactly the request rows of the protocol table in 6003-6999.
    static const TradeRoute<CPluginHKTradeServer> kRoutes[11];

    void OnUnlockTrade(int cookie, int result, INT64 err) override;
    void OnPlaceOrder(int env, int cookie, int svrResult, INT64 localId, int err) override;
    void OnOrderUpdate(int env, const HostOrderRecord* order) override;
    void OnSetOrderStatus(int env, int cookie, int svrResult, INT64 orderId, int err) override;
    void OnChangeOrder(int env, int cookie, int svrResult, INT64 orderId, int err) override;
    void OnReserved5(int, int, int, int, int) override {}
    void OnQueryOrderList(int env, int cookie, int count, const HostOrderRecord* items) override;
    void OnQueryDealList(int env, int cookie, int count, const HostDealRecord* items) override;
    void OnQueryAccInfo(int env, int cookie, const HostAccInfoRecord* info, int err) override;
    void OnQueryPositionList(int env, int cookie, int count, const HostPositionRecord* items) override;
    void OnDealUpdate(int env, const HostDealRecord* deal) override;
    void OnQueryHisOrderList(int env, int cookie, int count, const HostOrderRecord* items) override;
    void OnQueryHisDealList(int env, int cookie, int count, const HostDealRecord* items) override;

private:
    friend CTradeServer;

    // The handlers in member order, and in the order they hear of a closed connection.
    auto Handlers() {
        return std::tie(m_placeOrder, m_changeOrder, m_setOrderStatus, m_unlockTrade, m_queryAccInfo,
                        m_queryOrder, m_queryPosition, m_queryDeal, m_queryHisOrder, m_queryHisDeal,
                        m_pushOrder, m_pushDeal, m_subOrderDeal);
    }
    auto ClosingOrder() {
        return std::tie(m_placeOrder, m_changeOrder, m_setOrderStatus, m_unlockTrade, m_queryAccInfo,
                        m_queryOrder, m_queryPosition, m_queryDeal, m_queryHisOrder, m_queryHisDeal,
                        m_pushDeal, m_pushOrder, m_subOrderDeal);
    }

    CPluginPlaceOrder_HK m_placeOrder;
    CPluginChangeOrder_HK m_changeOrder;
    CPluginSetOrderStatus_HK m_setOrderStatus;
    CPluginUnlockTrade m_unlockTrade;
    CPluginQueryHKAccInfo m_queryAccInfo;
    CPluginQueryHKOrder m_queryOrder;
    CPluginQueryHKPosition m_queryPosition;
    CPluginQueryHKDeal m_queryDeal;
    CPluginQueryHKHisOrder m_queryHisOrder;
    CPluginQueryHKHisDeal m_queryHisDeal;
    CPluginPushHKOrder m_pushOrder;
    CPluginPushHKDeal m_pushDeal;
    CPluginSubHKOrderDeal m_subOrderDeal;
};
