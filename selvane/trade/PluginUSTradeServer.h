#pragma once
// The US trade server: routes 7003-7999 to its handlers after reporting each request to the host, and is
// the host's callback object for US trading. There is no US unlock handler: the HK unlock opens both
// markets, and the US unlock answer only updates the registry and the waiting subscriptions. Window
// thread.
#include "selvane/hostapi/ITradeCallBack_US.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeServerBase.h"

class CPluginUSTradeServer : public ITradeCallBack_US, public CTradeServerBase<USTrade> {
public:
    CPluginUSTradeServer() = default;
    ~CPluginUSTradeServer() override { UnInit(); }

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
};
