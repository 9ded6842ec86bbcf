#pragma once
#include "selvane/hostapi/ITradeCallBack_US.h"
#include "selvane/trade/TradeServerBase.h"

// The US trade server: the host's callback object for US trading.
class CPluginUSTradeServer : public ITradeCallBack_US, public CTradeServerBase {
public:
    CPluginUSTradeServer() : CTradeServerBase(IID_IHostTrade_US) {}
    ~CPluginUSTradeServer() override { UnInit(); }

    void OnUnlockTrade(int, int, INT64) override {}
    void OnPlaceOrder(int, int, INT64, INT64) override {}
    void OnOrderUpdate(const HostOrderRecord*) override {}
    void OnSetOrderStatus(int, int, INT64, INT64) override {}
    void OnChangeOrder(int, int, INT64, INT64) override {}
    void OnQueryOrderList(int, int, const HostOrderRecord*) override {}
    void OnQueryDealList(int, int, const HostDealRecord*) override {}
    void OnQueryAccInfo(int, const HostAccInfoRecord*, int) override {}
    void OnQueryPositionList(int, int, const HostPositionRecord*) override {}
    void OnDealUpdate(const HostDealRecord*) override {}
    void OnQueryHisOrderList(int, int, const HostOrderRecord*) override {}
    void OnQueryHisDealList(int, int, const HostDealRecord*) override {}
};
