#pragma once
#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/trade/TradeServerBase.h"

// The Hong Kong trade server: the host's callback object for HK trading.
class CPluginHKTradeServer : public ITradeCallBack_HK, public CTradeServerBase {
public:
    CPluginHKTradeServer() : CTradeServerBase(IID_IHostTrade_HK) {}
    ~CPluginHKTradeServer() override { UnInit(); }

    void OnUnlockTrade(int, int, INT64) override {}
    void OnPlaceOrder(int, int, int, INT64, int) override {}
    void OnOrderUpdate(int, const HostOrderRecord*) override {}
    void OnSetOrderStatus(int, int, int, INT64, int) override {}
    void OnChangeOrder(int, int, int, INT64, int) override {}
    void OnReserved5(int, int, int, int, int) override {}
    void OnQueryOrderList(int, int, int, const HostOrderRecord*) override {}
    void OnQueryDealList(int, int, int, const HostDealRecord*) override {}
    void OnQueryAccInfo(int, int, const HostAccInfoRecord*, int) override {}
    void OnQueryPositionList(int, int, int, const HostPositionRecord*) override {}
    void OnDealUpdate(int, const HostDealRecord*) override {}
    void OnQueryHisOrderList(int, int, int, const HostOrderRecord*) override {}
    void OnQueryHisDealList(int, int, int, const HostDealRecord*) override {}
};
