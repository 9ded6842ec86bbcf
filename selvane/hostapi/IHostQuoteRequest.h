/*
 * Lets the plug-in ask the host for quotes; no quote data comes back from these calls themselves.
 * Subscribe calls only report a status, while Request calls also write a cookie that the caller
 * keeps to recognise the later answer. Calls go through the virtual table, so the declaration
 * order fixes the slots and a new operation must not be put between existing ones.
 */
#pragma once
// The host's asynchronous quote requests, subscriptions and push registrations. Result 0 means accepted;
// answers come back through IQuoteInfoCallback / IQuoteKLCallback with the cookie written during the call.
#include "platform/WinTypes.h"
#include "selvane/hostapi/GUID.h"

class IHostQuoteRequest {
public:
    // Result: 0 done, 2 the subscription limit is reached, 6 the subscription may not be dropped yet.
    virtual int SubscribeBasicPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                    SOCKET socket) = 0;
    virtual int SubscribeGearPrice(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                   SOCKET socket) = 0;
    virtual int SubscribeTicker(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                SOCKET socket) = 0;
    virtual int SubscribeRTData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                SOCKET socket) = 0;
    // Unlike the other subscriptions this one needs stockSubType to tell K-line kinds apart;
    // OnPushKLData carries an argument of the same name.
    virtual int SubscribeKLData(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                int stockSubType, SOCKET socket) = 0;
    virtual int SubscribeBrokerQueue(const GUID* plugin, const wchar_t* code, int market, bool subscribe,
                                     SOCKET socket) = 0;
    // The cookie is written through the pointer, so its target must not move meanwhile;
    // PendingReqInfo keeps its address for this reason.
    virtual int RequestRTData(const GUID* plugin, int* cookie, const wchar_t* code, int market) = 0;
    virtual int RequestKLData(const GUID* plugin, int* cookie, const wchar_t* code, int market,
                              int klType) = 0;
    virtual int RequestSnapshot(const GUID* plugin, const INT64* stockIds, int count, int* cookie) = 0;
    virtual void CancelSnapshot(int cookie) = 0;
    virtual void NotifySocketClosed(const GUID* plugin, SOCKET socket) = 0;
    virtual int RequestPlatesetIDs(const GUID* plugin, INT64 platesetId, int* cookie) = 0;
    virtual int RequestPlateSubIDs(const GUID* plugin, INT64 plateId, int* cookie) = 0;
    // Never answered.
    virtual void SwitchUser(INT64 userId, const char* passwordMD5) = 0;
    virtual int RequestHisKLPoints(const GUID* plugin, const INT64* stockIds, int stockCount,
                                   const wchar_t* const* timePoints, int timePointCount, int klType,
                                   int rehabType, int noDataMode, int maxKLNum, int* cookie) = 0;

protected:
    // Protected and not virtual, so code that holds this pointer cannot delete the object through
    // it.
    ~IHostQuoteRequest() = default;
};
