/*
 * Answers the host's interfaces from containers that a test fills, and records what the plug-in
 * asked. Reads look their key up and in general fail when it is absent; requests store their
 * arguments, write a cookie from one shared counter and return a result the test chose. No
 * completion is reported from here: tests call the plug-in's callbacks with the recorded cookies.
 * Data and records have no lock and belong to the window thread; the request serial has its own
 * lock, so that another thread can wait for host activity.
 */
#include "FakeQuoteHost.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "selvane/hostapi/GUID.h"

namespace quotetest {

// One stock for each of markets 1 to 3. Ids must not be 0, since GetStockIDByCode returns 0 for a
// code it does not find.
FakeQuoteHost::FakeQuoteHost() {
    stocks = {{1001, 1, L"00700"}, {2002, 2, L"AAPL"}, {3003, 3, L"600519"}};
}

// A name that was not counted gives 0 and adds no entry. Pulls are counted as "RequestRT" and
// "RequestKL", and the subscription methods share the name "Subscribe".
int FakeQuoteHost::Calls(const std::string& name) const {
    const auto it = calls.find(name);
    return it == calls.end() ? 0 : it->second;
}

// Take this number before starting an action and pass it to WaitForRequestAfter; a call that
// arrives between the two is then not missed.
std::uint64_t FakeQuoteHost::RequestSerial() {
    std::lock_guard lock(m_serialLock);
    return m_requestSerial;
}

std::uint64_t FakeQuoteHost::WaitForRequestAfter(std::uint64_t seen,
                                                 std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_serialLock);
    // Tests for a difference, so a serial that has already moved on returns at once. With seen 4
    // and two more calls the result may be 5 or 6; after a timeout it is still 4, which is how the
    // caller tells the two apart.
    m_serialChanged.wait_until(lock, deadline, [&] { return m_requestSerial != seen; });
    return m_requestSerial;
}

void FakeQuoteHost::SignalRequest() {
    {
        // The increment happens under the lock, so a waiter cannot test the old number and then
        // sleep through the notification. The block ends before notify_all so that woken threads
        // do not run into a lock still held.
        std::lock_guard lock(m_serialLock);
        ++m_requestSerial;
    }
    m_serialChanged.notify_all();
}

// Plain reads advance the serial too, not just requests. Several methods call this first and add
// their own record afterwards, so a thread woken by it should look at records such as pulls on the
// window thread, where the method has finished.
void FakeQuoteHost::Count(const std::string& name) {
    ++calls[name];
    SignalRequest();
}

// The pointer leads into stocks and holds until a test changes that vector; an unknown id gives
// null.
const FakeStock* FakeQuoteHost::Find(INT64 stockId) const {
    const auto it =
        std::find_if(stocks.begin(), stocks.end(), [&](const FakeStock& s) { return s.id == stockId; });
    return it == stocks.end() ? nullptr : &*it;
}

// The caller has to set *out to null first: a refused or unknown interface leaves it untouched,
// and the return value is read from it.
bool FakeQuoteHost::GetInterface(const GUID* interfaceId, void** out) {
    // The casts matter because this object has several base classes at different addresses; a void
    // pointer must hold the address of the very base that the caller will use.
    if (*interfaceId == IID_IHostQuoteData && !refusedServices.contains("data")) {
        *out = static_cast<IHostQuoteData*>(this);
    } else if (*interfaceId == IID_IHostQuoteRequest && !refusedServices.contains("request")) {
        *out = static_cast<IHostQuoteRequest*>(this);
    } else if (*interfaceId == IID_IHostReport && !refusedServices.contains("report")) {
        *out = static_cast<IHostReport*>(this);
    }
    return *out != nullptr;
}

bool FakeQuoteHost::IsStockSubscribed(INT64 stockId, int stockSubType) {
    Count("IsStockSubscribed");
    return subscribed.contains({stockId, stockSubType});
}

// Code and market must both match: "00700" on market 2 gives 0.
INT64 FakeQuoteHost::GetStockIDByCode(const wchar_t* code, int market) {
    Count("GetStockIDByCode");
    for (const FakeStock& stock : stocks) {
        if (stock.market == market && stock.code == code) return stock.id;
    }
    return 0;
}

// Null output pointers are skipped, so a caller can ask for a few fields. A failed call writes
// nothing.
bool FakeQuoteHost::GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                                 int* stockType, int* childType, INT64* ownerStockId) {
    Count("GetStockInfo");
    const FakeStock* stock = Find(stockId);
    // undescribed makes a stock that can still be found by its code fail here, which separates the
    // two steps for a test.
    if (stock == nullptr || undescribed.contains(stockId)) return false;
    if (market != nullptr) *market = stock->market;
    // The buffer must hold HOST_CODE_UNITS characters, since wcsncpy fills the rest with zeros. A
    // text of that length or longer gets no terminator, so keep test codes shorter; the same goes
    // for names.
    if (code != nullptr) std::wcsncpy(code, stock->code.c_str(), HOST_CODE_UNITS);
    if (name != nullptr) std::wcsncpy(name, stock->name.c_str(), HOST_NAME_UNITS);
    if (lotSize != nullptr) *lotSize = 100;
    if (stockType != nullptr) *stockType = stock->stockType;
    if (childType != nullptr) *childType = stock->childType;
    if (ownerStockId != nullptr) *ownerStockId = stock->ownerId;
    return true;
}

bool FakeQuoteHost::GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) {
    Count("GetBasicPrice");
    const auto it = basicPrices.find(stockId);
    if (it == basicPrices.end()) return false;
    *record = it->second;
    return true;
}

bool FakeQuoteHost::GetGearPrice(INT64 stockId, HostGearRecord* records, int count) {
    Count("GetGearPrice");
    const auto it = gears.find(stockId);
    if (it == gears.end()) return false;
    // Stops at the shorter of the two lengths and still reports success: with 3 gears and a count
    // of 10, records 3 to 9 keep what the caller had in them.
    for (int i = 0; i < count && i < static_cast<int>(it->second.size()); ++i) records[i] = it->second[i];
    return true;
}

// A null buffer only probes: it is recorded as -1 and returns 0 if the stock has a list. A stock
// without one returns -1 in both forms. startSequence is recorded but does not filter, so copying
// starts at the first tick.
int FakeQuoteHost::GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64 startSequence) {
    Count("GetTickerList");
    tickerMaxCounts.push_back(buffer == nullptr ? -1 : maxCount);
    tickerStarts.push_back(startSequence);
    const auto it = ticks.find(stockId);
    if (it == ticks.end()) return -1;
    const int n = std::min(maxCount, static_cast<int>(it->second.size()));
    for (int i = 0; buffer != nullptr && i < n; ++i) buffer[i] = it->second[i];
    return buffer == nullptr ? 0 : n;
}

// On success the caller owns the array and returns it through FreeRTData. It is one element longer
// than the reported count, and that last element is not part of the answer. On failure neither
// output is written.
bool FakeQuoteHost::GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) {
    Count("GetRTData");
    const auto it = rtData.find(stockId);
    if (it == rtData.end()) return false;
    *items = new HostRTDataRecord[it->second.size() + 1];
    std::copy(it->second.begin(), it->second.end(), *items);
    *count = static_cast<int>(it->second.size());
    return true;
}

// Neither counted nor signalled, so asking about readiness does not wake a waiting test.
int FakeQuoteHost::IsRTDataReady(INT64 stockId) {
    return rtReady.contains(stockId) ? 1 : 0;
}

// Matches the new[] in GetRTData. A null pointer is accepted and still counted.
void FakeQuoteHost::FreeRTData(HostRTDataRecord* items) {
    Count("FreeRTData");
    delete[] items;
}

// The key includes the adjustment, while readiness is kept per stock and KLType. Data can
// therefore be ready and a read of one adjustment still fail.
bool FakeQuoteHost::GetKLData(INT64 stockId, HostKLDataRecord** items, int* count, int klType,
                              int rehabType) {
    Count("GetKLData");
    const auto it = klData.find({stockId, klType, rehabType});
    if (it == klData.end()) return false;
    *items = new HostKLDataRecord[it->second.size() + 1];
    std::copy(it->second.begin(), it->second.end(), *items);
    *count = static_cast<int>(it->second.size());
    return true;
}

int FakeQuoteHost::IsKLDataReady(INT64 stockId, int klType) {
    return klReady.contains({stockId, klType}) ? 1 : 0;
}

void FakeQuoteHost::FreeKLData(HostKLDataRecord* items) {
    Count("FreeKLData");
    delete[] items;
}

// Leaves rtReady as it is; readiness changes when a test changes it.
int FakeQuoteHost::MarkRTDataRead(INT64) {
    Count("MarkRTDataRead");
    return 0;
}

int FakeQuoteHost::MarkKLDataRead(INT64, int) {
    Count("MarkKLDataRead");
    return 0;
}

// "T<time value>" so tests can see which record a text belongs to.
void FakeQuoteHost::FormatDateTimeText(INT64, int timeValue, wchar_t* text) {
    // The limit counts wide characters, and the caller's buffer must have room for that many. Time
    // 1003 becomes "T1003".
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"T%d", timeValue);
}

// This form starts with D and the time-only form with H, so a reply also shows which of the three
// formatters was used.
void FakeQuoteHost::FormatDateText(INT64, int timeValue, wchar_t* text) {
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"D%d", timeValue);
}

void FakeQuoteHost::FormatTimeText(INT64, int timeValue, wchar_t* text) {
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"H%d", timeValue);
}

bool FakeQuoteHost::GetBatchBasic(INT64 stockId, HostBatchBasicRecord* record) {
    Count("GetBatchBasic");
    const auto it = batchBasics.find(stockId);
    if (it == batchBasics.end()) return false;
    *record = it->second;
    return true;
}

void FakeQuoteHost::GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) {
    Count("GetSubscribedList");
    // Static so that the array outlives the call. The next call overwrites it, so the caller must
    // use or copy the items before then.
    static std::vector<HostSubscribedItem> answer;
    answer.clear();
    for (const HostSubscribedItem& item : subscribedList) {
        // Socket 0 asks for the items of every connection.
        if (socket == 0 || item.Socket == socket) answer.push_back(item);
    }
    *items = answer.data();
    *count = static_cast<int>(answer.size());
}

bool FakeQuoteHost::SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) {
    Count("SetStockPush");
    // Registrations and drops go into one list in call order; the last value tells them apart.
    pushRegistrations.emplace_back(socket, stockId, stockPushType, drop);
    return true;
}

namespace {

// A read of the host's two-call form: a null buffer asks for the count, a buffer of that many is filled;
// growth is added to the count the second call reports.
template <class Item>
bool ReadCounted(const std::map<INT64, std::vector<Item>>& lists, INT64 key, Item* buffer, int* count,
                 int growth) {
    // A missing list fails without touching *count.
    const auto it = lists.find(key);
    if (it == lists.end()) return false;
    const int size = static_cast<int>(it->second.size());
    // Uses *count as the buffer's size, so this has to come before *count is overwritten. With 3
    // ids and a buffer of 2, two are copied and 3 is reported. With growth 1 and a buffer of 3,
    // the report is 4, as if the list had grown between the two calls.
    if (buffer != nullptr) std::copy_n(it->second.begin(), std::min(*count, size), buffer);
    *count = buffer != nullptr ? size + growth : size;
    return true;
}

}  // namespace

bool FakeQuoteHost::ReadPlateList(const std::map<INT64, std::vector<INT64>>& lists, INT64 groupId, INT64* ids,
                                  int* count) {
    // Recorded for the size query and for the filling read, so one complete read leaves the group
    // id twice.
    plateListReads.push_back(groupId);
    return ReadCounted(lists, groupId, ids, count, plateListGrowth);
}

bool FakeQuoteHost::GetPlatesetIDs(INT64 platesetId, INT64* ids, int* count) {
    return ReadPlateList(platesets, platesetId, ids, count);
}

bool FakeQuoteHost::GetPlateSubIDs(INT64 plateId, INT64* ids, int* count) {
    return ReadPlateList(plates, plateId, ids, count);
}

bool FakeQuoteHost::GetBrokerQueue(INT64 stockId, HostBrokerItem* items, int* count) {
    Count("GetBrokerQueue");
    return ReadCounted(brokerQueues, stockId, items, count, brokerQueueGrowth);
}

void FakeQuoteHost::GetGlobalState(HostGlobalStateRecord* record) {
    Count("GetGlobalState");
    *record = globalState;
}

// Gives the same spread whatever the price; the prices asked for are kept so that a test can check
// them.
int FakeQuoteHost::GetPriceSpread(INT64, int price, int) {
    Count("GetPriceSpread");
    spreadPrices.push_back(price);
    return priceSpread;
}

// Records the call and returns the chosen result, but does not add to subscribed: a test that
// needs the stock to count as subscribed inserts it there itself.
int FakeQuoteHost::Subscribe(int stockSubType, const wchar_t* code, int market, bool subscribe,
                             SOCKET socket) {
    Count("Subscribe");
    subscribeCalls.push_back({stockSubType, code, market, subscribe, socket});
    return subscribeResult;
}

int FakeQuoteHost::SubscribeBasicPrice(const GUID*, const wchar_t* code, int market, bool subscribe,
                                       SOCKET socket) {
    return Subscribe(1, code, market, subscribe, socket);
}
int FakeQuoteHost::SubscribeGearPrice(const GUID*, const wchar_t* code, int market, bool subscribe,
                                      SOCKET socket) {
    return Subscribe(2, code, market, subscribe, socket);
}
int FakeQuoteHost::SubscribeTicker(const GUID*, const wchar_t* code, int market, bool subscribe,
                                   SOCKET socket) {
    return Subscribe(4, code, market, subscribe, socket);
}
int FakeQuoteHost::SubscribeRTData(const GUID*, const wchar_t* code, int market, bool subscribe,
                                   SOCKET socket) {
    return Subscribe(5, code, market, subscribe, socket);
}
// The K-line form passes on the caller's sub type, because each K-line type has its own, such as 6
// for KLType 2. The other forms have a fixed number.
int FakeQuoteHost::SubscribeKLData(const GUID*, const wchar_t* code, int market, bool subscribe,
                                   int stockSubType, SOCKET socket) {
    return Subscribe(stockSubType, code, market, subscribe, socket);
}
int FakeQuoteHost::SubscribeBrokerQueue(const GUID*, const wchar_t* code, int market, bool subscribe,
                                        SOCKET socket) {
    return Subscribe(14, code, market, subscribe, socket);
}

// An unknown stock is still recorded, with id 0, so a test can see that the pull was made.
int FakeQuoteHost::Pull(const char* what, int* cookie, const wchar_t* code, int market, int klType) {
    Count(std::string("Request") + what);
    INT64 id = 0;
    for (const FakeStock& stock : stocks) {
        if (stock.market == market && stock.code == code) id = stock.id;
    }
    // Accepted pulls take 501, 502 and so on from a counter shared with snapshots, plate lists and
    // history points, so cookies of different kinds do not collide by themselves.
    if (pullResult == 0 && pullWritesCookie) *cookie = ++m_nextCookie;
    // A refused pull is recorded with cookie 0. An accepted one with pullWritesCookie off records
    // whatever the caller's variable held.
    pulls.push_back({what, id, klType, pullResult == 0 ? *cookie : 0});
    return pullResult;
}

int FakeQuoteHost::RequestRTData(const GUID*, int* cookie, const wchar_t* code, int market) {
    return Pull("RT", cookie, code, market, 0);
}

int FakeQuoteHost::RequestKLData(const GUID*, int* cookie, const wchar_t* code, int market, int klType) {
    return Pull("KL", cookie, code, market, klType);
}

int FakeQuoteHost::RequestSnapshot(const GUID*, const INT64* stockIds, int count, int* cookie) {
    // A cookie chosen by the test is used once: exchange resets it to 0, and the next request
    // takes a fresh number. This lets a test repeat an earlier cookie.
    if (snapshotResult == 0 && snapshotWritesCookie)
        *cookie = nextSnapshotCookie != 0 ? std::exchange(nextSnapshotCookie, 0) : ++m_nextCookie;
    // Reads *cookie even when nothing was written, so the caller must have given it a value.
    snapshotCalls.push_back({std::vector<INT64>(stockIds, stockIds + count), *cookie});
    // Signalled after the record is stored. This request does not go through Count, so Calls does
    // not know it; tests look at snapshotCalls.
    SignalRequest();
    return snapshotResult;
}

// what tells the two kinds of fetch apart in the record, "set" or "sub". As with snapshots, the
// caller's cookie is recorded even when none was written.
int FakeQuoteHost::FetchPlateList(const char* what, INT64 groupId, int* cookie) {
    if (plateFetchResult == 0 && plateFetchWritesCookie) *cookie = ++m_nextCookie;
    plateFetches.push_back({what, groupId, *cookie});
    SignalRequest();
    return plateFetchResult;
}

int FakeQuoteHost::RequestPlatesetIDs(const GUID*, INT64 platesetId, int* cookie) {
    return FetchPlateList("set", platesetId, cookie);
}

int FakeQuoteHost::RequestPlateSubIDs(const GUID*, INT64 plateId, int* cookie) {
    return FetchPlateList("sub", plateId, cookie);
}

// Recorded without a signal, so waiting on the serial does not notice a cancellation.
void FakeQuoteHost::CancelSnapshot(int cookie) {
    cancelledSnapshots.push_back(cookie);
}

void FakeQuoteHost::NotifySocketClosed(const GUID*, SOCKET socket) {
    Count("NotifySocketClosed");
    closedSockets.push_back(socket);
}

namespace {

// A wstring cannot be built from a null pointer, and the marker also keeps a missing date apart
// from an empty one.
std::wstring DateArg(const wchar_t* text) {
    return text == nullptr ? L"<null>" : text;
}

}  // namespace

// Adds two entries to dateArgs, start then end, in the list it shares with GetSuspendDays. The
// dates do not narrow the answer. The array belongs to the test's map, and a market without one
// leaves both outputs as the caller set them.
void FakeQuoteHost::GetTradeDates(int market, const wchar_t* startDate, const wchar_t* endDate, int** dates,
                                  int* count) {
    Count("GetTradeDates");
    dateArgs.push_back(DateArg(startDate));
    dateArgs.push_back(DateArg(endDate));
    const auto it = tradeDates.find(market);
    if (it == tradeDates.end()) return;
    *dates = it->second.data();
    *count = static_cast<int>(it->second.size());
}

void FakeQuoteHost::GetStockList(int market, int stockType, HostStockListItem*** items, int* count) {
    Count("GetStockList");
    const auto it = stockLists.find({market, stockType});
    if (it == stockLists.end()) return;
    // The pointer array is rebuilt here and holds until the next call; the items it points to stay
    // in stockLists. With null entries on, two items give null, first, null, second and a count of
    // 4.
    m_stockListAnswer.clear();
    for (HostStockListItem& item : it->second) {
        if (stockListNullEntries) m_stockListAnswer.push_back(nullptr);
        m_stockListAnswer.push_back(&item);
    }
    *items = m_stockListAnswer.data();
    *count = static_cast<int>(m_stockListAnswer.size());
}

bool FakeQuoteHost::GetExRightInfo(const INT64* stockIds, int stockCount, HostExRightItem** items,
                                   int* count) {
    Count("GetExRightInfo");
    if (stockIds == nullptr) ++exRightNullIds;
    // With null ids the range is empty whatever stockCount says, so nothing is read through the
    // pointer; exRightNullIds keeps that case apart from an empty array.
    exRightCalls.emplace_back(stockIds, stockIds + (stockIds == nullptr ? 0 : stockCount));
    bool result = true;
    // Results are used up from the front: {false, true} fails the first call and passes the
    // second, and later calls succeed. The items returned do not depend on the ids asked for.
    if (!exRightResults.empty()) {
        result = exRightResults.front();
        exRightResults.erase(exRightResults.begin());
    }
    if (!result) return false;
    *items = exRightItems.data();
    *count = static_cast<int>(exRightItems.size());
    return true;
}

// Finds the answer by stock alone. Type, adjustment, dates and maxKLNum are recorded but not
// applied, so a test prepares each page, with its hasNext and nextTime, itself.
bool FakeQuoteHost::GetHistoryKL(int market, INT64 stockId, int klType, int rehabType,
                                 const wchar_t* startDate, const wchar_t* endDate, int maxKLNum, int* hasNext,
                                 int* nextTime, HostKLItem** items, int* count) {
    Count("GetHistoryKL");
    historyCalls.push_back(
        {market, stockId, klType, rehabType, DateArg(startDate), DateArg(endDate), maxKLNum});
    const auto it = history.find(stockId);
    if (it == history.end()) return false;
    // A copy, so the returned array stays valid if the test replaces the stock's history before
    // the next call. An empty answer is given as null with count 0 and still succeeds.
    m_historyAnswer = it->second.items;
    *hasNext = it->second.hasNext;
    *nextTime = it->second.nextTime;
    *items = m_historyAnswer.empty() ? nullptr : m_historyAnswer.data();
    *count = static_cast<int>(m_historyAnswer.size());
    return true;
}

// The array lies in the test's map, so the caller must not free it. A stock without an entry
// fails, while an empty entry succeeds with count 0.
bool FakeQuoteHost::GetSuspendDays(INT64 stockId, const wchar_t* startDate, const wchar_t* endDate,
                                   INT64** days, int* count) {
    Count("GetSuspendDays");
    dateArgs.push_back(DateArg(startDate));
    dateArgs.push_back(DateArg(endDate));
    const auto it = suspendDays.find(stockId);
    if (it == suspendDays.end()) return false;
    *days = it->second.data();
    *count = static_cast<int>(it->second.size());
    return true;
}

// passwordMD5 must point to a text, since it is copied into a string. The call shows in
// switchUsers and the serial, not in calls.
void FakeQuoteHost::SwitchUser(INT64 userId, const char* passwordMD5) {
    switchUsers.emplace_back(userId, passwordMD5);
    SignalRequest();
}

int FakeQuoteHost::RequestHisKLPoints(const GUID*, const INT64* stockIds, int stockCount,
                                      const wchar_t* const* timePoints, int timePointCount, int klType,
                                      int rehabType, int noDataMode, int maxKLNum, int* cookie) {
    // Ids and time points are copied because the arrays belong to the caller. A null id array
    // leaves the list empty and sets nullStockIds, so it differs from an array of length 0.
    HisKLPointsCall call{.stockIds = {},
                         .nullStockIds = stockIds == nullptr,
                         .timePoints = {},
                         .klType = klType,
                         .rehabType = rehabType,
                         .noDataMode = noDataMode,
                         .maxKLNum = maxKLNum,
                         .cookie = 0};
    for (int i = 0; stockIds != nullptr && i < stockCount; ++i) call.stockIds.push_back(stockIds[i]);
    for (int i = 0; timePoints != nullptr && i < timePointCount; ++i)
        call.timePoints.emplace_back(timePoints[i]);
    if (hisKLPointsResult == 0 && hisKLPointsWritesCookie)
        *cookie = nextHisKLPointsCookie != 0 ? std::exchange(nextHisKLPointsCookie, 0) : ++m_nextCookie;
    // Filled in after the cookie step above, so the record holds what the caller ends up with.
    call.cookie = *cookie;
    hisKLPointsCalls.push_back(std::move(call));
    SignalRequest();
    return hisKLPointsResult;
}

// Keeps the protocol numbers in call order, so a test can check which requests were reported and
// how often.
int FakeQuoteHost::ReportRequest(const GUID*, int protocol) {
    Count("ReportRequest");
    reported.push_back(protocol);
    return 0;
}

}  // namespace quotetest
