/*
 * Adapts the HK trade interface to one TradeDesk, which it owns and which is bound to HK at
 * construction. An env goes to the desk unchanged, and the desk turns it into the account it asks
 * the broker about. Operations that take a cookie return whether the request was accepted; the
 * answer comes later and carries that cookie. The class keeps no state beside the desk, so null
 * checks and recording belong there.
 */
#pragma once
// IHostTrade_HK of the simulated host: the HK accounts of the broker (env 0 real, env 1 simulated trading),
// each operation handed to the trade desk the HK and US services share.
#include "hostsim/services/TradeDesk.h"
#include "selvane/hostapi/IHostTrade_HK.h"

namespace hostsim {

class SimTradeHK : public IHostTrade_HK {
public:
    SimTradeHK(CallRecorder& recorder, Broker& broker);
    virtual ~SimTradeHK() = default;

    // Takes no env: one unlock is not tied to an account, and its answer goes to the HK and US
    // callbacks alike.
    bool UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) override {
        return m_desk.UnlockTrade(cookie, password, passwordMD5);
    }
    bool PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                    INT64 qty, int* err) override {
        return m_desk.PlaceOrder(env, cookie, orderType, orderSide, code, price, qty, err);
    }
    bool GetOrderStatus(int env, INT64 orderId, int* status) override {
        return m_desk.GetOrderStatus(env, orderId, status);
    }
    bool GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) override {
        return m_desk.GetOrderInfo(env, orderId, out);
    }
    // Passes err on, so a refusal's code can reach the caller; the US service has no such
    // parameter and gives the desk null.
    bool SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) override {
        return m_desk.SetOrderStatus(env, cookie, orderId, status, err);
    }
    bool ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) override {
        return m_desk.ChangeOrder(env, cookie, orderId, price, qty, err);
    }
    // Has no effect but a recorded call under this name, noted without an env.
    void Reserved_6() override { m_desk.Reserved("Reserved_6"); }
    void GetErrDesc(INT64 err, wchar_t* text) override { m_desk.GetErrDesc(err, text); }
    bool QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) override {
        return m_desk.QueryOrderList(env, cookie, startTime, endTime);
    }
    bool QueryDealList(int env, int* cookie) override { return m_desk.QueryDealList(env, cookie); }
    bool QueryAccInfo(int env, int* cookie) override { return m_desk.QueryAccInfo(env, cookie); }
    bool QueryPositionList(int env, int* cookie) override { return m_desk.QueryPositionList(env, cookie); }
    INT64 GetSvrOrderID(int env, INT64 localId) override { return m_desk.GetSvrOrderID(env, localId); }
    // Meant to be called twice: with a null buffer, or a null pointer in it, the desk tells the
    // count; with an array, *count is its room on entry.
    bool GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) override {
        return m_desk.GetOrderDeals(env, orderId, buffer, count);
    }
    void GetServerTime(INT64* time) override { m_desk.GetServerTime(time); }
    bool QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                           int* err) override {
        return m_desk.QueryHisOrderList(env, cookie, startDate, endDate, err);
    }
    bool QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                          int* err) override {
        return m_desk.QueryHisDealList(env, cookie, startDate, endDate, err);
    }
    bool GetOrderIDList(int env, INT64* ids, int* count) override {
        return m_desk.GetOrderIDList(env, ids, count);
    }

private:
    TradeDesk m_desk;
};

}  // namespace hostsim
