#pragma once
// What the Hong Kong and US trade services do differently, as two traits classes that the shared handler
// templates are instantiated with: the host interface, whether a request needs the trade unlock, whether
// the host is asked for an EnvType at all, the host calls that take an EnvType only in Hong Kong, the
// width of the host's error codes and the statuses after which an order is no longer watched. Window
// thread.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostConstants.h"
#include "selvane/hostapi/IHostTrade_HK.h"
#include "selvane/hostapi/IHostTrade_US.h"
#include "selvane/service/StockIDCache.h"

struct HKTrade {
    using Trade = IHostTrade_HK;
    using HostErr = int;  // only the low 16 bits carry the code

    // Simulated trading is open without the unlock; anything else is treated as real trading.
    static bool NeedsUnlock(int envType) { return envType != HOST_ENV_SIMULATE; }
    // The host serves both environments.
    static bool ServesEnv(int) { return true; }
    static INT64 WidenErr(HostErr err) { return static_cast<std::uint16_t>(err); }
    // The environment whose events reach a per-order subscription made with envType.
    static int AccountEnv(int envType) { return envType; }

    static INT64 OrderStockID(const wchar_t* code) {
        return CStockIDCache::GetStockIDW(code, HOST_MARKET_HK);
    }

    static bool PlaceOrder(Trade* trade, int env, int* cookie, int orderType, int orderSide,
                           const wchar_t* code, INT64 price, INT64 qty, int* err) {
        return trade->PlaceOrder(env, cookie, orderType, orderSide, code, price, qty, err);
    }
    static bool ChangeOrder(Trade* trade, int env, int* cookie, INT64 orderId, INT64 price, INT64 qty,
                            int* err) {
        return trade->ChangeOrder(env, cookie, orderId, price, qty, err);
    }
    static bool SetsOrderStatus(int) { return true; }
    static bool SetOrderStatus(Trade* trade, int env, int* cookie, INT64 orderId, int status, int* err) {
        return trade->SetOrderStatus(env, cookie, orderId, status, err);
    }
    static INT64 GetSvrOrderID(Trade* trade, int env, INT64 localId) {
        return trade->GetSvrOrderID(env, localId);
    }
    static bool GetOrderStatus(Trade* trade, int env, INT64 orderId, int* status) {
        return trade->GetOrderStatus(env, orderId, status);
    }
    static bool GetOrderInfo(Trade* trade, int env, INT64 orderId, HostOrderRecord* out) {
        return trade->GetOrderInfo(env, orderId, out);
    }
    static bool GetOrderDeals(Trade* trade, int env, INT64 orderId, HostDealRecord** buffer, int* count) {
        return trade->GetOrderDeals(env, orderId, buffer, count);
    }
    static bool GetOrderIDList(Trade* trade, int env, INT64* ids, int* count) {
        return trade->GetOrderIDList(env, ids, count);
    }

    // The queries: the host is told the environment; its answers name the environment they are for.
    static int AnswerEnv(int hostEnv) { return hostEnv; }
    static bool QueryAccInfo(Trade* trade, int env, int* cookie) { return trade->QueryAccInfo(env, cookie); }
    static bool QueryPositionList(Trade* trade, int env, int* cookie) {
        return trade->QueryPositionList(env, cookie);
    }
    static bool QueryOrderList(Trade* trade, int env, int* cookie, const wchar_t* start, const wchar_t* end) {
        return trade->QueryOrderList(env, cookie, start, end);
    }
    static bool QueryDealList(Trade* trade, int env, int* cookie) {
        return trade->QueryDealList(env, cookie);
    }
    static bool QueryHisOrderList(Trade* trade, int env, int* cookie, const wchar_t* start,
                                  const wchar_t* end, int* err) {
        return trade->QueryHisOrderList(env, cookie, start, end, err);
    }
    static bool QueryHisDealList(Trade* trade, int env, int* cookie, const wchar_t* start, const wchar_t* end,
                                 int* err) {
        return trade->QueryHisDealList(env, cookie, start, end, err);
    }
    // Positions are looked up under this market number for their stock type; the HK host takes longer to
    // list them.
    static constexpr int kQuoteMarket = HOST_MARKET_HK;
    static constexpr std::int32_t kPositionTimeoutMs = 10000;

    // The order's own error code and a deal's counterparty reach the client.
    static constexpr bool kOrderErrCode = true;
    static constexpr bool kDealContraBroker = true;
    static constexpr std::array<int, 4> kFinalStatus = {3, 7, 9, 22};
};

struct USTrade {
    using Trade = IHostTrade_US;
    using HostErr = INT64;

    // There is no US simulated trading: every request needs the unlock.
    static bool NeedsUnlock(int) { return true; }
    // Orders reach the host only for real trading.
    static bool ServesEnv(int envType) { return envType == HOST_ENV_REAL; }
    static INT64 WidenErr(HostErr err) { return err; }
    // One account: every per-order subscription hears of its order, whatever EnvType the client gave.
    static int AccountEnv(int) { return HOST_ENV_REAL; }

    // The host may know a US code only under its second market number.
    static constexpr int kSecondMarket = 7;
    static INT64 OrderStockID(const wchar_t* code) {
        const INT64 stockId = CStockIDCache::GetStockIDW(code, HOST_MARKET_US);
        return stockId != 0 ? stockId : CStockIDCache::GetStockIDW(code, kSecondMarket);
    }

    static bool PlaceOrder(Trade* trade, int env, int* cookie, int orderType, int orderSide,
                           const wchar_t* code, INT64 price, INT64 qty, int* err) {
        return ServesEnv(env) && trade->PlaceOrder(cookie, orderType, orderSide, code, price, qty, err);
    }
    static bool ChangeOrder(Trade* trade, int env, int* cookie, INT64 orderId, INT64 price, INT64 qty,
                            int* err) {
        return ServesEnv(env) && trade->ChangeOrder(cookie, orderId, price, qty, err);
    }
    // The host can only cancel (status 0), and tells no error code.
    static bool SetsOrderStatus(int status) { return status == 0; }
    static bool SetOrderStatus(Trade* trade, int env, int* cookie, INT64 orderId, int status, int*) {
        return ServesEnv(env) && SetsOrderStatus(status) && trade->SetOrderStatus(cookie, orderId, status);
    }
    static INT64 GetSvrOrderID(Trade* trade, int env, INT64 localId) {
        return ServesEnv(env) ? trade->GetSvrOrderID(localId) : 0;
    }
    static bool GetOrderStatus(Trade* trade, int, INT64 orderId, int* status) {
        return trade->GetOrderStatus(orderId, status);
    }
    static bool GetOrderInfo(Trade* trade, int, INT64 orderId, HostOrderRecord* out) {
        return trade->GetOrderInfo(orderId, out);
    }
    static bool GetOrderDeals(Trade* trade, int, INT64 orderId, HostDealRecord** buffer, int* count) {
        return trade->GetOrderDeals(orderId, buffer, count);
    }
    static bool GetOrderIDList(Trade* trade, int, INT64* ids, int* count) {
        return trade->GetOrderIDList(ids, count);
    }

    // The queries reach the one account whatever EnvType the client gave, and their answers say EnvType 0.
    static int AnswerEnv(int) { return 0; }
    static bool QueryAccInfo(Trade* trade, int, int* cookie) { return trade->QueryAccInfo(cookie); }
    static bool QueryPositionList(Trade* trade, int, int* cookie) { return trade->QueryPositionList(cookie); }
    static bool QueryOrderList(Trade* trade, int, int* cookie, const wchar_t* start, const wchar_t* end) {
        return trade->QueryOrderList(cookie, start, end);
    }
    static bool QueryDealList(Trade* trade, int, int* cookie) { return trade->QueryDealList(cookie); }
    static bool QueryHisOrderList(Trade* trade, int, int* cookie, const wchar_t* start, const wchar_t* end,
                                  int* err) {
        return trade->QueryHisOrderList(cookie, start, end, err);
    }
    static bool QueryHisDealList(Trade* trade, int, int* cookie, const wchar_t* start, const wchar_t* end,
                                 int* err) {
        return trade->QueryHisDealList(cookie, start, end, err);
    }
    static constexpr int kQuoteMarket = HOST_MARKET_US;
    static constexpr std::int32_t kPositionTimeoutMs = 8000;

    static constexpr bool kOrderErrCode = false;
    static constexpr bool kDealContraBroker = false;
    static constexpr std::array<int, 6> kFinalStatus = {3, 5, 6, 7, 9, 22};
};

// An order in one of these statuses is no longer watched.
template <class Market>
bool IsFinalStatus(int status) {
    return std::find(Market::kFinalStatus.begin(), Market::kFinalStatus.end(), status) !=
           Market::kFinalStatus.end();
}
