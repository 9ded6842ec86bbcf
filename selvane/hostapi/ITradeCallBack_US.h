/*
 * Receives the outcome of US trading requests and the host's unasked order and deal events.
 * Answers carry the cookie written by the matching IHostTrade_US call; OnOrderUpdate and
 * OnDealUpdate have none, so they can be matched only by the record's content.
 */
#pragma once
// US trading answers and events the host delivers, on the plug-in's window thread. No EnvType; errors are
// 64-bit.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"

class ITradeCallBack_US {
public:
    virtual void OnUnlockTrade(int cookie, int result, INT64 err) = 0;
    // Gives the local id, not the server's order id; IHostTrade_US::GetSvrOrderID takes a local id
    // to look that up.
    virtual void OnPlaceOrder(int cookie, int svrResult, INT64 localId, INT64 err) = 0;
    virtual void OnOrderUpdate(const HostOrderRecord* order) = 0;
    virtual void OnSetOrderStatus(int cookie, int svrResult, INT64 orderId, INT64 err) = 0;
    virtual void OnChangeOrder(int cookie, int svrResult, INT64 orderId, INT64 err) = 0;
    virtual void OnQueryOrderList(int cookie, int count, const HostOrderRecord* items) = 0;
    virtual void OnQueryDealList(int cookie, int count, const HostDealRecord* items) = 0;
    virtual void OnQueryAccInfo(int cookie, const HostAccInfoRecord* info, int err) = 0;
    virtual void OnQueryPositionList(int cookie, int count, const HostPositionRecord* items) = 0;
    virtual void OnDealUpdate(const HostDealRecord* deal) = 0;
    virtual void OnQueryHisOrderList(int cookie, int count, const HostOrderRecord* items) = 0;
    virtual void OnQueryHisDealList(int cookie, int count, const HostDealRecord* items) = 0;
    virtual ~ITradeCallBack_US() = default;
};
