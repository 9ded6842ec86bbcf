/*
 * Receives what the host reports about quotes. The Update calls name only the stock, so the
 * receiver reads the values from the host's quote data itself; the Push calls add the socket the
 * data is meant for. The Result calls carry the cookie of the request they answer.
 */
#pragma once
// Quote data and pull answers the host delivers to the plug-in, on the plug-in's window thread.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostQuoteRecords.h"

class IQuoteInfoCallback {
public:
    virtual void OnBasicPriceUpdate(INT64 stockId) = 0;
    virtual void OnGearPriceUpdate(INT64 stockId) = 0;
    virtual void OnRTDataUpdate(INT64 stockId) = 0;
    virtual void OnKLDataUpdate(INT64 stockId, int klType) = 0;
    virtual void OnBrokerQueueUpdate(INT64 stockId) = 0;
    virtual void OnSnapshotResult(int cookie, const HostSnapshotRecord* records, int count) = 0;
    // Carries a result code and the cookie but no ids, so the ids have to be read separately.
    virtual void OnPlatesetIDsResult(int result, int cookie) = 0;
    virtual void OnPlateSubIDsResult(int result, int cookie) = 0;
    virtual void OnPushBatchBasic(INT64 stockId, SOCKET socket) = 0;
    virtual void OnPushGearPrice(INT64 stockId, SOCKET socket) = 0;
    virtual void OnPushTickerPrice(INT64 stockId, SOCKET socket) = 0;
    virtual void OnPushKLData(INT64 stockId, SOCKET socket, int stockSubType) = 0;
    virtual void OnPushRTData(INT64 stockId, SOCKET socket) = 0;
    virtual void OnPushBrokerQueue(INT64 stockId, SOCKET socket) = 0;
    virtual void OnMarketStateChanged(int market, INT64 oldState, INT64 newState) = 0;
    virtual void OnPushHeartBeat(SOCKET socket, INT64 timeStamp) = 0;
    virtual void OnHisKLPointsResult(int cookie, const HostKLItem* items, int count) = 0;
    // Declared last, so its table entries do not shift the slots of the operations above.
    virtual ~IQuoteInfoCallback() = default;
};
