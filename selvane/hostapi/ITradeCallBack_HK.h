#pragma once
// Hong Kong trading answers and events the host delivers, on the plug-in's window thread. The err arguments
// typed int carry the host's code in their low 16 bits.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"

class ITradeCallBack_HK {
public:
    virtual void OnUnlockTrade(int cookie, int result, INT64 err) = 0;
    virtual void OnPlaceOrder(int env, int cookie, int svrResult, INT64 localId, int err) = 0;
    virtual void OnOrderUpdate(int env, const HostOrderRecord* order) = 0;
    virtual void OnSetOrderStatus(int env, int cookie, int svrResult, INT64 orderId, int err) = 0;
    virtual void OnChangeOrder(int env, int cookie, int svrResult, INT64 orderId, int err) = 0;
    virtual void OnReserved5(int a, int b, int c, int d, int e) = 0;
    virtual void OnQueryOrderList(int env, int cookie, int count, const HostOrderRecord* items) = 0;
    virtual void OnQueryDealList(int env, int cookie, int count, const HostDealRecord* items) = 0;
    virtual void OnQueryAccInfo(int env, int cookie, const HostAccInfoRecord* info, int err) = 0;
    virtual void OnQueryPositionList(int env, int cookie, int count, const HostPositionRecord* items) = 0;
    virtual void OnDealUpdate(int env, const HostDealRecord* deal) = 0;
    virtual void OnQueryHisOrderList(int env, int cookie, int count, const HostOrderRecord* items) = 0;
    virtual void OnQueryHisDealList(int env, int cookie, int count, const HostDealRecord* items) = 0;
    virtual ~ITradeCallBack_HK() = default;
};
