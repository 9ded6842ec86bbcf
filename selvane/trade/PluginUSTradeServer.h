#pragma once
// The US trade server: routes 7003-7999 to its handlers after reporting each request to the host, and is
// the host's callback object for US trading. There is no US unlock handler: the HK unlock opens both
// markets, and the US unlock answer only updates the registry and the waiting subscriptions. Window
// thread.
#include <json/value.h>

#include <tuple>

#include "selvane/hostapi/ITradeCallBack_US.h"
#include "selvane/trade/PluginChangeOrder.h"
#include "selvane/trade/PluginPlaceOrder.h"
#include "selvane/trade/PluginPushDeal.h"
#include "selvane/trade/PluginPushOrder.h"
#include "selvane/trade/PluginSetOrderStatus.h"
#include "selvane/trade/PluginSubOrderDeal.h"
#include "selvane/trade/PluginTradeQueries.h"
#include "selvane/trade/TradeServerBase.h"

class CPluginUSTradeServer : public ITradeCallBack_US, public CTradeServer<CPluginUSTradeServer, USTrade> {
public:
    CPluginUSTradeServer() = default;
    ~CPluginUSTradeServer() override { UnInit(); }

    // Request number -> handler; exactly the request rows of the protocol table in 7003-7999.
    static const TradeRoute<CPluginUSTradeServer> kRoutes[10];

    void OnUnlockTrade(int cookie, int result, INT64 err) override;
    void OnPlaceOrder(int cookie, int svrResult, INT64 localId, INT64 err) override;
    void OnOrderUpdate(const HostOrderRecord* order) override;
    void OnSetOrderStatus(int cookie, int svrResult, INT64 orderId, INT64 err) override;
    void OnChangeOrder(int cookie, int svrResult, INT64 orderId, INT64 err) override;
    void OnQueryOrderList(int cookie, int count, const HostOrderRecord* items) override;
    void OnQueryDealList(int cookie, int count, const HostDealRecord* items) override;
    void OnQueryAccInfo(int cookie, const HostAccInfoRecord* info, int err) override;
    void OnQueryPositionList(int cookie, int count, const HostPositionRecord* items) override;
    void OnDealUpdate(const HostDealRecord* deal) override;
    void OnQueryHisOrderList(int cookie, int count, const HostOrderRecord* items) override;
    void OnQueryHisDealList(int cookie, int count, const HostDealRecord* items) override;

private:
    friend CTradeServer;

    // The handlers in member order, which is also the order they hear of a closed connection.
    auto Handlers() {
        return std::tie(m_placeOrder, m_changeOrder, m_setOrderStatus, m_queryOrder, m_queryAccInfo,
                        m_queryPosition, m_queryDeal, m_queryHisOrder, m_queryHisDeal, m_pushOrder,
                        m_pushDeal, m_subOrderDeal);
    }
    auto ClosingOrder() { return Handlers(); }

    CPluginPlaceOrder_US m_placeOrder;
    CPluginChangeOrder_US m_changeOrder;
    CPluginSetOrderStatus_US m_setOrderStatus;
    CPluginQueryUSOrder m_queryOrder;
    CPluginQueryUSAccInfo m_queryAccInfo;
    CPluginQueryUSPosition m_queryPosition;
    CPluginQueryUSDeal m_queryDeal;
    CPluginQueryUSHisOrder m_queryHisOrder;
    CPluginQueryUSHisDeal m_queryHisDeal;
    CPluginPushUSOrder m_pushOrder;
    CPluginPushUSDeal m_pushDeal;
    CPluginSubUSOrderDeal m_subOrderDeal;
};
