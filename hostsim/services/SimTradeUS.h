/*
 * Fits the US trade interface, whose operations carry no env, onto the desk's methods, which
 * expect one. Every account operation fills that gap with the constant kEnv, and the desk, built
 * for the US market, maps it to the one US account. Results, cookies and error codes come back
 * from the desk as they are. The desk is the only state, so null checks and recording happen
 * there.
 */
#pragma once
// IHostTrade_US of the simulated host: the broker's one US account (real trading), each operation handed to
// the trade desk the HK and US services share. The US service has no status operation but the cancel.
#include "hostsim/services/TradeDesk.h"
#include "selvane/hostapi/IHostTrade_US.h"

namespace hostsim {

class SimTradeUS : public IHostTrade_US {
public:
    SimTradeUS(CallRecorder& recorder, Broker& broker);
    virtual ~SimTradeUS() = default;

    bool PlaceOrder(int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price, INT64 qty,
                    int* err) override {
        return m_desk.PlaceOrder(kEnv, cookie, orderType, orderSide, code, price, qty, err);
    }
    // The interface has no room for an error code, so null goes in its place: the desk then drops
    // a refusal's code and the caller learns of it only through false.
    bool SetOrderStatus(int* cookie, INT64 orderId, int status) override {
        return m_desk.SetOrderStatus(kEnv, cookie, orderId, status, nullptr);
    }
    bool ChangeOrder(int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override {
        return m_desk.ChangeOrder(kEnv, cookie, orderId, price, qty, err);
    }
    void GetErrDesc(INT64 err, wchar_t* text) override { m_desk.GetErrDesc(err, text); }
    bool QueryOrderList(int* cookie, const wchar_t* startTime, const wchar_t* endTime) override {
        return m_desk.QueryOrderList(kEnv, cookie, startTime, endTime);
    }
    bool QueryDealList(int* cookie) override { return m_desk.QueryDealList(kEnv, cookie); }
    bool QueryAccInfo(int* cookie) override { return m_desk.QueryAccInfo(kEnv, cookie); }
    bool QueryPositionList(int* cookie) override { return m_desk.QueryPositionList(kEnv, cookie); }
    INT64 GetSvrOrderID(INT64 localId) override { return m_desk.GetSvrOrderID(kEnv, localId); }
    bool GetOrderStatus(INT64 orderId, int* status) override {
        return m_desk.GetOrderStatus(kEnv, orderId, status);
    }
    bool GetOrderInfo(INT64 orderId, HostOrderRecord* out) override {
        return m_desk.GetOrderInfo(kEnv, orderId, out);
    }
    bool GetOrderDeals(INT64 orderId, HostDealRecord** buffer, int* count) override {
        return m_desk.GetOrderDeals(kEnv, orderId, buffer, count);
    }
    void GetServerTime(INT64* time) override { m_desk.GetServerTime(time); }
    bool QueryHisOrderList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override {
        return m_desk.QueryHisOrderList(kEnv, cookie, startDate, endDate, err);
    }
    bool QueryHisDealList(int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err) override {
        return m_desk.QueryHisDealList(kEnv, cookie, startDate, endDate, err);
    }
    bool GetOrderIDList(INT64* ids, int* count) override { return m_desk.GetOrderIDList(kEnv, ids, count); }

private:
    // Serves to fill the desk's env parameter and picks nothing: for a US desk AccountOf returns
    // kUSRealAccount whatever env is, and Note leaves env out of the recorded numbers.
    static constexpr int kEnv = 0;  // the US account is one of real trading

    TradeDesk m_desk;
};

}  // namespace hostsim
