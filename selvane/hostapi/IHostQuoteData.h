#pragma once
// The host's synchronous quote data reads. Called by position (virtual table order is the contract);
// Reserved_1, Reserved_19 and Reserved_20 keep the places the plug-in never calls.
#include "platform/WinTypes.h"
#include "selvane/hostapi/HostQuoteRecords.h"

class IHostQuoteData {
public:
    virtual bool IsStockSubscribed(INT64 stockId, int stockSubType) = 0;
    virtual void Reserved_1() = 0;
    // 0 when the host has no such stock.
    virtual INT64 GetStockIDByCode(const wchar_t* code, int market) = 0;
    // Outputs not wanted are null; code holds HOST_CODE_UNITS, name HOST_NAME_UNITS.
    virtual bool GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                              int* stockType, int* childType, INT64* ownerStockId) = 0;
    virtual bool GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) = 0;
    virtual bool GetGearPrice(INT64 stockId, HostGearRecord* gears, int count) = 0;
    // Number of records written; negative = failure.
    virtual int GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64 startSequence) = 0;
    // The array stays valid until FreeRTData.
    virtual bool GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) = 0;
    virtual int IsRTDataReady(INT64 stockId) = 0;
    virtual void FreeRTData(HostRTDataRecord* items) = 0;
    // The array stays valid until FreeKLData.
    virtual bool GetKLData(INT64 stockId, HostKLDataRecord** items, int* count, int klType,
                           int rehabType) = 0;
    virtual int IsKLDataReady(INT64 stockId, int klType) = 0;
    virtual void FreeKLData(HostKLDataRecord* items) = 0;
    virtual int MarkRTDataRead(INT64 stockId) = 0;
    virtual int MarkKLDataRead(INT64 stockId, int klType) = 0;
    // Dates as yyyymmdd; the array belongs to the host.
    virtual void GetTradeDates(int market, const wchar_t* startDate, const wchar_t* endDate, int** dates,
                               int* count) = 0;
    // An array of item pointers (null entries are skipped); the array belongs to the host.
    virtual void GetStockList(int market, int stockType, HostStockListItem*** items, int* count) = 0;
    virtual bool GetExRightInfo(const INT64* stockIds, int stockCount, HostExRightItem** items,
                                int* count) = 0;
    // The item array belongs to the host.
    virtual bool GetHistoryKL(int market, INT64 stockId, int klType, int rehabType, const wchar_t* startDate,
                              const wchar_t* endDate, int maxKLNum, int* hasNext, int* nextTime,
                              HostKLItem** items, int* count) = 0;
    virtual void Reserved_19() = 0;
    virtual void Reserved_20() = 0;
    // 8-byte elements, the day value in the low 32 bits; the array belongs to the host.
    virtual bool GetSuspendDays(INT64 stockId, const wchar_t* startDate, const wchar_t* endDate, INT64** days,
                                int* count) = 0;
    // Texts of a time value in the stock's market, written into a buffer of HOST_TIME_TEXT_UNITS.
    virtual void FormatDateTimeText(INT64 stockId, int timeValue, wchar_t* text) = 0;
    virtual void FormatDateText(INT64 stockId, int timeValue, wchar_t* text) = 0;
    virtual void FormatTimeText(INT64 stockId, int timeValue, wchar_t* text) = 0;
    // socket 0 = all connections; the array belongs to the host.
    virtual void GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) = 0;
    virtual bool GetBatchBasic(INT64 stockId, HostBatchBasicRecord* record) = 0;
    virtual bool SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) = 0;
    // Called first with a null buffer for the count, then with a buffer of that many.
    virtual bool GetPlatesetIDs(INT64 platesetId, INT64* ids, int* count) = 0;
    virtual bool GetPlateSubIDs(INT64 plateId, INT64* ids, int* count) = 0;
    virtual bool GetBrokerQueue(INT64 stockId, HostBrokerItem* items, int* count) = 0;
    virtual void GetGlobalState(HostGlobalStateRecord* record) = 0;
    // Price step (thousandths) at that price.
    virtual int GetPriceSpread(INT64 stockId, int price, int mode) = 0;

protected:
    ~IHostQuoteData() = default;
};
