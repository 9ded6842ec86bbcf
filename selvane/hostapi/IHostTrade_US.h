/*
 * Lets the plug-in place, change and query US orders through the host. Calls with a cookie are
 * answered later through ITradeCallBack_US, while the Get calls deliver through their return value
 * or output pointers. The slots are ordered differently from IHostTrade_HK, so a pointer to one
 * must not be used as the other.
 */
#pragma once
// The host's US trading service, called by position; no EnvType anywhere. Cookies and two-call reads as in
// IHostTrade_HK.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"

class IHostTrade_US {
public:
    virtual bool PlaceOrder(int* cookie, int orderType, int orderSide, const wchar_t* code, INT64 price,
                            INT64 qty, int* err) = 0;
    // Has no err output, unlike PlaceOrder and ChangeOrder, so a false result comes without a
    // code.
    virtual bool SetOrderStatus(int* cookie, INT64 orderId, int status) = 0;
    virtual bool ChangeOrder(int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) = 0;
    virtual void GetErrDesc(INT64 err, wchar_t* text) = 0;
    virtual bool QueryOrderList(int* cookie, const wchar_t* startTime, const wchar_t* endTime) = 0;
    virtual bool QueryDealList(int* cookie) = 0;
    virtual bool QueryAccInfo(int* cookie) = 0;
    virtual bool QueryPositionList(int* cookie) = 0;
    virtual INT64 GetSvrOrderID(INT64 localId) = 0;
    virtual bool GetOrderStatus(INT64 orderId, int* status) = 0;
    virtual bool GetOrderInfo(INT64 orderId, HostOrderRecord* out) = 0;
    // If the first call, with a null buffer, sets count to 3, the second needs room for 3 records.
    virtual bool GetOrderDeals(INT64 orderId, HostDealRecord** buffer, int* count) = 0;
    virtual void GetServerTime(INT64* time) = 0;
    virtual bool QueryHisOrderList(int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                   int* err) = 0;
    virtual bool QueryHisDealList(int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                  int* err) = 0;
    virtual bool GetOrderIDList(INT64* ids, int* count) = 0;

protected:
    ~IHostTrade_US() = default;
};
