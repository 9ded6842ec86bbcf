#pragma once
// What IHostTrade_HK and IHostTrade_US share: each trade operation once, over the broker, for the accounts
// of one market, recording every call under the service's own interface name (never a password or digest:
// an unlock is recorded with 1 when the password matched, else 0). The HK service passes the call's env and
// records it first; the US service has one account and no env. Runs on the thread the plug-in calls from
// (the host's main thread).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "hostsim/broker/Broker.h"
#include "hostsim/recording/CallRecorder.h"
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"

namespace hostsim {

class TradeDesk {
public:
    // interfaceName: "IHostTrade_HK" or "IHostTrade_US".
    TradeDesk(const char* interfaceName, TradeMarket market, Broker& broker, CallRecorder& recorder);

    bool UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5);
    bool PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                    INT64 qty, int* err);
    bool GetOrderStatus(int env, INT64 orderId, int* status);
    bool GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out);
    // err may be null (the US service has none).
    bool SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err);
    bool ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err);
    void GetErrDesc(INT64 err, wchar_t* text);
    bool QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime);
    bool QueryDealList(int env, int* cookie);
    bool QueryAccInfo(int env, int* cookie);
    bool QueryPositionList(int env, int* cookie);
    INT64 GetSvrOrderID(int env, INT64 localId);
    bool GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count);
    void GetServerTime(INT64* time);
    bool QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err);
    bool QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate, int* err);
    bool GetOrderIDList(int env, INT64* ids, int* count);
    // A slot the plug-in never calls; recorded all the same.
    void Reserved(const char* operation);

private:
    AccountKey AccountOf(int env) const;
    // Records operation with the numbers (the env first, for HK calls that carry one), and text when given.
    void Note(const char* operation, std::optional<int> env, std::initializer_list<long long> numbers,
              const wchar_t* text = nullptr);
    // Hands a request's outcome to the plug-in: the cookie when accepted, else the refusal's code.
    static bool Hand(const Submitted& submitted, int* cookie, int* err);

    std::string m_interfaceName;
    TradeMarket m_market;
    Broker& m_broker;
    CallRecorder& m_recorder;
    std::wstring m_code;  // of the placement in the call
};

}  // namespace hostsim
