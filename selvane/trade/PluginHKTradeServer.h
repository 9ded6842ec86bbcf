#pragma once
// The Hong Kong trade server: routes 6003-6999 to its handlers after reporting each request to the host,
// and is the host's callback object for HK trading, whose answers and events it hands to the handler that
// waits for them. Window thread.
#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/trade/TradeMarket.h"
#include "selvane/trade/TradeServerBase.h"

class CPluginHKTradeServer : public ITradeCallBack_HK, public CTradeServerBase<HKTrade> {
public:
    CPluginHKTradeServer() = default;
    ~CPluginHKTradeServer() override { UnInit(); }

    // After the quote server and before the US server; last, the unlock registry forgets the connection.
    void NotifySocketClosed(SOCKET socket);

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
};
