#pragma once
// Handlers of the quote protocols that are not served yet: they take part in the server's start, stop and
// close fan-out, and ignore their requests and callbacks. Window thread.
#include <json/value.h>

#include "platform/WinTypes.h"
#include "selvane/hostapi/HostQuoteRecords.h"

class CPluginQuoteServer;
class IHostQuoteData;
class IHostQuoteRequest;

class CQuoteHandlerShell {
public:
    void Init(CPluginQuoteServer*, IHostQuoteData*) {}
    void Init(CPluginQuoteServer*, IHostQuoteRequest*) {}
    void SetQuoteRequest(IHostQuoteRequest*) {}
    void UnInit() {}
    void SetQuoteReqData(int, Json::Value&, SOCKET) {}
    void NotifySocketClosed(SOCKET) {}
    void OnQuoteDataUpdate(CPluginQuoteServer*, INT64) {}
    void OnQuoteReqResult(int, const HostSnapshotRecord*, int) {}
    void OnQuoteReqResult(int, const HostKLItem*, int) {}
    void OnQuoteReqResult(int, int) {}
    void SendPushData(INT64, SOCKET) {}
    void SendPushData(INT64, SOCKET, int) {}
    void ResetMarketState(int) {}
};

class CPluginPushBatchBasic : public CQuoteHandlerShell {};
class CPluginPushGearPrice : public CQuoteHandlerShell {};
class CPluginPushTickerPrice : public CQuoteHandlerShell {};
class CPluginPushKLData : public CQuoteHandlerShell {};
class CPluginPushRTData : public CQuoteHandlerShell {};
