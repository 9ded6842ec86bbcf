#pragma once
// A small host for the quote service's tests: the core, the two quote services and the report service in
// one object, with stocks, data and answers that each test sets, and a count of every host call. Called
// only on the plug-in's window thread (tests change it through QuoteWorld::OnWindowThread).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "selvane/hostapi/IHostCore.h"
#include "selvane/hostapi/IHostQuoteData.h"
#include "selvane/hostapi/IHostQuoteRequest.h"
#include "selvane/hostapi/IHostReport.h"

namespace quotetest {

// The stocks every fake host starts with.
inline constexpr INT64 kTencent = 1001;  // market 1, "00700"
inline constexpr INT64 kApple = 2002;    // market 2, "AAPL"
inline constexpr INT64 kMoutai = 3003;   // market 3, "600519"

struct FakeStock {
    INT64 id;
    int market;
    std::wstring code;
    std::wstring name = L"名称";
    int stockType = 0;
    int childType = 0;
    INT64 ownerId = 0;
};

struct PlateFetch {
    std::string what;  // "set" or "sub"
    INT64 groupId;
    int cookie;  // written for the plug-in
};

struct SnapshotCall {
    std::vector<INT64> stockIds;
    int cookie;  // written for the plug-in
};

struct PullCall {
    std::string what;  // "RT" or "KL"
    INT64 stockId;
    int klType;
    int cookie;  // written for the plug-in; 0 when refused
};

struct SubscribeCall {
    int stockSubType;
    std::wstring code;
    int market;
    bool subscribe;
    SOCKET socket;
};

// The host's answer of the history store for one stock.
struct FakeHistory {
    int hasNext = 0;
    int nextTime = 0;
    std::vector<HostKLItem> items;
};

struct HistoryCall {
    int market;
    INT64 stockId;
    int klType;
    int rehabType;
    std::wstring start;  // "<null>" for a null text
    std::wstring end;
    int maxKLNum;
};

struct HisKLPointsCall {
    std::vector<INT64> stockIds;
    bool nullStockIds;
    std::vector<std::wstring> timePoints;
    int klType;
    int rehabType;
    int noDataMode;
    int maxKLNum;
    int cookie;  // written for the plug-in
};

class FakeQuoteHost : public IHostCore, public IHostQuoteData, public IHostQuoteRequest, public IHostReport {
public:
    FakeQuoteHost();

    // --- what tests set ---
    std::vector<FakeStock> stocks;
    std::set<std::pair<INT64, int>> subscribed;         // (stock id, StockSubType) held by some connection
    std::map<INT64, HostBasicPriceRecord> basicPrices;  // absent: GetBasicPrice fails
    std::map<INT64, std::vector<HostGearRecord>> gears;
    std::map<INT64, std::vector<HostTickerRecord>> ticks;   // absent: GetTickerList fails
    std::map<INT64, std::vector<HostRTDataRecord>> rtData;  // absent: GetRTData fails
    std::set<INT64> rtReady;
    std::map<std::tuple<INT64, int, int>, std::vector<HostKLDataRecord>> klData;  // (id, KLType, RehabType)
    std::set<std::pair<INT64, int>> klReady;
    std::vector<HostSubscribedItem> subscribedList;
    int priceSpread = 10;
    int subscribeResult = 0;  // what every Subscribe* answers
    int pullResult = 0;       // what RequestRTData / RequestKLData answer; not 0 leaves the cookie 0
    bool pullWritesCookie = true;
    std::set<INT64> undescribed;            // GetStockInfo fails for these
    std::set<std::string> refusedServices;  // "data", "request", "report": GetInterface leaves them out
    std::map<INT64, HostBatchBasicRecord> batchBasics;  // absent: GetBatchBasic fails
    int snapshotResult = 0;                             // what RequestSnapshot answers
    bool snapshotWritesCookie = true;
    int nextSnapshotCookie = 0;  // not 0: the cookie RequestSnapshot writes next (else a fresh one)
    std::map<INT64, std::vector<INT64>> platesets;  // plate-set id -> plate ids; absent: not readable
    std::map<INT64, std::vector<INT64>> plates;     // plate id -> member ids; absent: not readable
    int plateListGrowth = 0;                        // added to the count a read into a buffer reports
    int plateFetchResult = 0;
    bool plateFetchWritesCookie = true;
    // Reference data and history K-lines.
    std::map<int, std::vector<int>> tradeDates;                                // by market; absent: no array
    std::map<std::pair<int, int>, std::vector<HostStockListItem>> stockLists;  // (market, type)
    bool stockListNullEntries = false;  // a null pointer before every item
    std::vector<HostExRightItem> exRightItems;
    std::vector<bool> exRightResults;                 // taken one per call; when empty: true
    std::map<INT64, FakeHistory> history;             // absent: GetHistoryKL fails
    std::map<INT64, std::vector<INT64>> suspendDays;  // absent: GetSuspendDays fails
    int hisKLPointsResult = 0;
    bool hisKLPointsWritesCookie = true;
    int nextHisKLPointsCookie = 0;  // not 0: the cookie RequestHisKLPoints writes next (else a fresh one)
    std::map<INT64, std::vector<HostBrokerItem>> brokerQueues;  // absent: GetBrokerQueue fails
    int brokerQueueGrowth = 0;  // added to the count a read into a buffer reports
    HostGlobalStateRecord globalState{};

    // --- what tests read ---
    std::map<std::string, int> calls;  // per operation name
    std::vector<int> reported;
    std::vector<PullCall> pulls;
    std::vector<SubscribeCall> subscribeCalls;
    std::vector<SOCKET> closedSockets;
    std::vector<std::tuple<SOCKET, INT64, int, bool>> pushRegistrations;
    std::vector<int> tickerMaxCounts;  // maxCount of each GetTickerList, -1 for a null buffer
    std::vector<INT64> tickerStarts;   // startSequence of each GetTickerList
    std::vector<SnapshotCall> snapshotCalls;
    std::vector<int> cancelledSnapshots;
    std::vector<int> spreadPrices;      // the price of each GetPriceSpread
    std::vector<INT64> plateListReads;  // group id of each GetPlatesetIDs / GetPlateSubIDs
    std::vector<PlateFetch> plateFetches;
    std::vector<std::wstring> dateArgs;  // start and end of every dated read, "<null>" for null
    std::vector<std::vector<INT64>> exRightCalls;
    int exRightNullIds = 0;  // calls with a null id array
    std::vector<HistoryCall> historyCalls;
    std::vector<HisKLPointsCall> hisKLPointsCalls;
    std::vector<std::pair<INT64, std::string>> switchUsers;  // user id and digest as given
    int Calls(const std::string& name) const;
    // Any thread: the number of asynchronous host requests so far, and a wait until it passes seen (or the
    // deadline); returns the number then.
    std::uint64_t RequestSerial();
    std::uint64_t WaitForRequestAfter(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);
    const FakeStock& Stock(std::size_t index) const { return stocks.at(index); }

    // IHostCore
    bool GetInterface(const GUID* interfaceId, void** out) override;

    // IHostQuoteData
    bool IsStockSubscribed(INT64 stockId, int stockSubType) override;
    void Reserved_1() override {}
    INT64 GetStockIDByCode(const wchar_t* code, int market) override;
    bool GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize, int* stockType,
                      int* childType, INT64* ownerStockId) override;
    bool GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) override;
    bool GetGearPrice(INT64 stockId, HostGearRecord* records, int count) override;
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
    void Reserved_19() override {}
    void Reserved_20() override {}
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

    // IHostQuoteRequest
    int SubscribeBasicPrice(const GUID*, const wchar_t* code, int market, bool subscribe,
                            SOCKET socket) override;
    int SubscribeGearPrice(const GUID*, const wchar_t* code, int market, bool subscribe,
                           SOCKET socket) override;
    int SubscribeTicker(const GUID*, const wchar_t* code, int market, bool subscribe, SOCKET socket) override;
    int SubscribeRTData(const GUID*, const wchar_t* code, int market, bool subscribe, SOCKET socket) override;
    int SubscribeKLData(const GUID*, const wchar_t* code, int market, bool subscribe, int stockSubType,
                        SOCKET socket) override;
    int SubscribeBrokerQueue(const GUID*, const wchar_t* code, int market, bool subscribe,
                             SOCKET socket) override;
    int RequestRTData(const GUID*, int* cookie, const wchar_t* code, int market) override;
    int RequestKLData(const GUID*, int* cookie, const wchar_t* code, int market, int klType) override;
    int RequestSnapshot(const GUID*, const INT64* stockIds, int count, int* cookie) override;
    void CancelSnapshot(int cookie) override;
    void NotifySocketClosed(const GUID*, SOCKET socket) override;
    int RequestPlatesetIDs(const GUID*, INT64 platesetId, int* cookie) override;
    int RequestPlateSubIDs(const GUID*, INT64 plateId, int* cookie) override;
    void SwitchUser(INT64 userId, const char* passwordMD5) override;
    int RequestHisKLPoints(const GUID*, const INT64* stockIds, int stockCount,
                           const wchar_t* const* timePoints, int timePointCount, int klType, int rehabType,
                           int noDataMode, int maxKLNum, int* cookie) override;

    // IHostReport
    int ReportRequest(const GUID* plugin, int protocol) override;

private:
    void Count(const std::string& name);
    const FakeStock* Find(INT64 stockId) const;
    void SignalRequest();
    bool ReadPlateList(const std::map<INT64, std::vector<INT64>>& lists, INT64 groupId, INT64* ids,
                       int* count);
    int FetchPlateList(const char* what, INT64 groupId, int* cookie);
    int Subscribe(int stockSubType, const wchar_t* code, int market, bool subscribe, SOCKET socket);
    int Pull(const char* what, int* cookie, const wchar_t* code, int market, int klType);

    int m_nextCookie = 500;
    std::mutex m_serialLock;
    std::condition_variable m_serialChanged;
    std::uint64_t m_requestSerial = 0;
    int m_outstandingArrays = 0;
    std::vector<HostStockListItem*> m_stockListAnswer;
    std::vector<HostKLItem> m_historyAnswer;
};

}  // namespace quotetest
