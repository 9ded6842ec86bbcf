#pragma once
// IHostQuoteData over the simulated market: stock lookups (plates included), price steps, subscriptions,
// quotes, books, ticks, intraday data and K-lines, batch basics, plate lists, broker queues, the global
// state, push registrations, the market's date and time texts, and the history store and reference data
// (history K-lines, trading days, stock lists, ex-right events, suspension days; their arrays stay valid
// until the next call of the same read). K-line arrays are lent from KeptKLines. Every call is recorded.
#include <atomic>
#include <mutex>
#include <vector>

#include "hostsim/market/ReferenceData.h"
#include "hostsim/market/SimMarket.h"
#include "hostsim/recording/CallRecorder.h"
#include "hostsim/services/KeptKLines.h"
#include "selvane/hostapi/IHostQuoteData.h"

namespace hostsim {

class SimQuoteData : public IHostQuoteData {
public:
    // refuseReads: the history store and reference-data reads fail (false, no items), as a host whose local
    // store cannot be read.
    SimQuoteData(SimMarket& market, CallRecorder& recorder, bool refuseReads = false);
    virtual ~SimQuoteData() = default;

    bool IsStockSubscribed(INT64 stockId, int stockSubType) override;
    void Reserved_1() override;
    INT64 GetStockIDByCode(const wchar_t* code, int market) override;
    bool GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize, int* stockType,
                      int* childType, INT64* ownerStockId) override;
    bool GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) override;
    bool GetGearPrice(INT64 stockId, HostGearRecord* gears, int count) override;
    int GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64 startSequence) override;
    bool GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) override;
    int IsRTDataReady(INT64 stockId) override;
    void FreeRTData(HostRTDataRecord* items) override;
    bool GetKLData(INT64 stockId, HostKLDataRecord** items, int* count, int klType, int rehabType) override;
    int IsKLDataReady(INT64 stockId, int klType) override;
    void FreeKLData(HostKLDataRecord* items) override;
    int MarkRTDataRead(INT64 stockId) override;
    int MarkKLDataRead(INT64 stockId, int klType) override;
    void GetTradeDates(int market, const wchar_t* startDate, const wchar_t* endDate, int** dates,
                       int* count) override;
    void GetStockList(int market, int stockType, HostStockListItem*** items, int* count) override;
    bool GetExRightInfo(const INT64* stockIds, int stockCount, HostExRightItem** items, int* count) override;
    bool GetHistoryKL(int market, INT64 stockId, int klType, int rehabType, const wchar_t* startDate,
                      const wchar_t* endDate, int maxKLNum, int* hasNext, int* nextTime, HostKLItem** items,
                      int* count) override;
    void Reserved_19() override;
    void Reserved_20() override;
    bool GetSuspendDays(INT64 stockId, const wchar_t* startDate, const wchar_t* endDate, INT64** days,
                        int* count) override;
    void FormatDateTimeText(INT64 stockId, int timeValue, wchar_t* text) override;
    void FormatDateText(INT64 stockId, int timeValue, wchar_t* text) override;
    void FormatTimeText(INT64 stockId, int timeValue, wchar_t* text) override;
    void GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) override;
    bool GetBatchBasic(INT64 stockId, HostBatchBasicRecord* record) override;
    bool SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) override;
    bool GetPlatesetIDs(INT64 platesetId, INT64* ids, int* count) override;
    bool GetPlateSubIDs(INT64 plateId, INT64* ids, int* count) override;
    bool GetBrokerQueue(INT64 stockId, HostBrokerItem* items, int* count) override;
    void GetGlobalState(HostGlobalStateRecord* record) override;
    int GetPriceSpread(INT64 stockId, int price, int mode) override;

    // Arrays of GetRTData and GetKLData not handed back yet.
    int OutstandingArrays() const { return m_outstandingArrays.load(); }

private:
    bool GetPlateInfo(INT64 plateId, int* market, wchar_t* code, wchar_t* name, int* lotSize, int* stockType,
                      int* childType, INT64* ownerStockId);
    void Note(const char* operation, std::initializer_list<long long> numbers, const wchar_t* text = nullptr);

    SimMarket& m_market;
    const StockUniverse& m_universe;
    const ReferenceData m_reference;
    KeptKLines m_klines;
    CallRecorder& m_recorder;
    const bool m_refuseReads;
    std::atomic<int> m_outstandingArrays{0};
    // The arrays handed out that the plug-in does not free; each lives until the next call of its read.
    std::mutex m_listLock;
    std::vector<HostSubscribedItem> m_subscribedList;
    std::vector<int> m_tradeDates;
    std::vector<HostStockListItem> m_stockList;
    std::vector<HostStockListItem*> m_stockListPointers;
    std::vector<HostExRightItem> m_exRights;
    std::vector<HostKLItem> m_historyKL;
    std::vector<INT64> m_suspendDays;
};

}  // namespace hostsim
