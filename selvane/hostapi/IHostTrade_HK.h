#pragma once
// The host's Hong Kong trading service, called by position. env is the EnvType (0 real, 1 simulated); a
// cookie pointer receives the cookie of the later ITradeCallBack_HK answer.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostTradeRecords.h"

class IHostTrade_HK {
public:
    virtual bool UnlockTrade(int* cookie, const wchar_t* password, const wchar_t* passwordMD5) = 0;
    // false: *err holds the host's request-result code.
    virtual bool PlaceOrder(int env, int* cookie, int orderType, int orderSide, const wchar_t* code,
                            INT64 price, INT64 qty, int* err) = 0;
    virtual bool GetOrderStatus(int env, INT64 orderId, int* status) = 0;
    virtual bool GetOrderInfo(int env, INT64 orderId, HostOrderRecord* out) = 0;
    virtual bool SetOrderStatus(int env, int* cookie, INT64 orderId, int status, int* err) = 0;
    virtual bool ChangeOrder(int env, int* cookie, INT64 orderId, INT64 price, INT64 qty, int* err) = 0;
    virtual void Reserved_6() = 0;
    // Writes the host's text for err into HOST_ERR_DESC_UNITS; may leave the buffer as it is.
    virtual void GetErrDesc(INT64 err, wchar_t* text) = 0;
    virtual bool QueryOrderList(int env, int* cookie, const wchar_t* startTime, const wchar_t* endTime) = 0;
    virtual bool QueryDealList(int env, int* cookie) = 0;
    virtual bool QueryAccInfo(int env, int* cookie) = 0;
    virtual bool QueryPositionList(int env, int* cookie) = 0;
    // 0 while the host has no server order id for the local id.
    virtual INT64 GetSvrOrderID(int env, INT64 localId) = 0;
    // With a null buffer sets *count; then fills *buffer, a caller-allocated array of *count records.
    virtual bool GetOrderDeals(int env, INT64 orderId, HostDealRecord** buffer, int* count) = 0;
    // Seconds since 1970 (UTC); the caller presets the value.
    virtual void GetServerTime(INT64* time) = 0;
    virtual bool QueryHisOrderList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                   int* err) = 0;
    virtual bool QueryHisDealList(int env, int* cookie, const wchar_t* startDate, const wchar_t* endDate,
                                  int* err) = 0;
    // With null ids sets *count; then fills a caller-allocated array of *count order ids.
    virtual bool GetOrderIDList(int env, INT64* ids, int* count) = 0;

protected:
    ~IHostTrade_HK() = default;
};
