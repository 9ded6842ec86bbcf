#include "FakeQuoteHost.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "selvane/hostapi/GUID.h"

namespace quotetest {

FakeQuoteHost::FakeQuoteHost() {
    stocks = {{1001, 1, L"00700"}, {2002, 2, L"AAPL"}, {3003, 3, L"600519"}};
}

int FakeQuoteHost::Calls(const std::string& name) const {
    const auto it = calls.find(name);
    return it == calls.end() ? 0 : it->second;
}

std::uint64_t FakeQuoteHost::RequestSerial() {
    std::lock_guard lock(m_serialLock);
    return m_requestSerial;
}

std::uint64_t FakeQuoteHost::WaitForRequestAfter(std::uint64_t seen,
                                                 std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_serialLock);
    m_serialChanged.wait_until(lock, deadline, [&] { return m_requestSerial != seen; });
    return m_requestSerial;
}

void FakeQuoteHost::SignalRequest() {
    {
        std::lock_guard lock(m_serialLock);
        ++m_requestSerial;
    }
    m_serialChanged.notify_all();
}

void FakeQuoteHost::Count(const std::string& name) {
    ++calls[name];
    SignalRequest();
}

const FakeStock* FakeQuoteHost::Find(INT64 stockId) const {
    const auto it =
        std::find_if(stocks.begin(), stocks.end(), [&](const FakeStock& s) { return s.id == stockId; });
    return it == stocks.end() ? nullptr : &*it;
}

bool FakeQuoteHost::GetInterface(const GUID* interfaceId, void** out) {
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

INT64 FakeQuoteHost::GetStockIDByCode(const wchar_t* code, int market) {
    Count("GetStockIDByCode");
    for (const FakeStock& stock : stocks) {
        if (stock.market == market && stock.code == code) return stock.id;
    }
    return 0;
}

bool FakeQuoteHost::GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                                 int* stockType, int* childType, INT64* ownerStockId) {
    Count("GetStockInfo");
    const FakeStock* stock = Find(stockId);
    if (stock == nullptr || undescribed.contains(stockId)) return false;
    if (market != nullptr) *market = stock->market;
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
    for (int i = 0; i < count && i < static_cast<int>(it->second.size()); ++i) records[i] = it->second[i];
    return true;
}

int FakeQuoteHost::GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64) {
    Count("GetTickerList");
    tickerMaxCounts.push_back(buffer == nullptr ? -1 : maxCount);
    const auto it = ticks.find(stockId);
    if (it == ticks.end()) return -1;
    const int n = std::min(maxCount, static_cast<int>(it->second.size()));
    for (int i = 0; buffer != nullptr && i < n; ++i) buffer[i] = it->second[i];
    return buffer == nullptr ? 0 : n;
}

bool FakeQuoteHost::GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) {
    Count("GetRTData");
    const auto it = rtData.find(stockId);
    if (it == rtData.end()) return false;
    *items = new HostRTDataRecord[it->second.size() + 1];
    std::copy(it->second.begin(), it->second.end(), *items);
    *count = static_cast<int>(it->second.size());
    return true;
}

int FakeQuoteHost::IsRTDataReady(INT64 stockId) {
    return rtReady.contains(stockId) ? 1 : 0;
}

void FakeQuoteHost::FreeRTData(HostRTDataRecord* items) {
    Count("FreeRTData");
    delete[] items;
}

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
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"T%d", timeValue);
}

void FakeQuoteHost::FormatDateText(INT64, int timeValue, wchar_t* text) {
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"D%d", timeValue);
}

void FakeQuoteHost::FormatTimeText(INT64, int timeValue, wchar_t* text) {
    std::swprintf(text, HOST_TIME_TEXT_UNITS, L"H%d", timeValue);
}

bool FakeQuoteHost::GetBatchBasic(INT64 stockId, HostBatchBasicRecord* record) {
    ++calls["GetBatchBasic"];
    const auto it = batchBasics.find(stockId);
    if (it == batchBasics.end()) return false;
    *record = it->second;
    return true;
}

void FakeQuoteHost::GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) {
    Count("GetSubscribedList");
    static std::vector<HostSubscribedItem> answer;
    answer.clear();
    for (const HostSubscribedItem& item : subscribedList) {
        if (socket == 0 || item.Socket == socket) answer.push_back(item);
    }
    *items = answer.data();
    *count = static_cast<int>(answer.size());
}

bool FakeQuoteHost::SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) {
    Count("SetStockPush");
    pushRegistrations.emplace_back(socket, stockId, stockPushType, drop);
    return true;
}

bool FakeQuoteHost::ReadPlateList(const std::map<INT64, std::vector<INT64>>& lists, INT64 groupId, INT64* ids,
                                  int* count) {
    plateListReads.push_back(groupId);
    const auto it = lists.find(groupId);
    if (it == lists.end()) return false;
    const int size = static_cast<int>(it->second.size());
    if (ids != nullptr) {
        std::copy_n(it->second.begin(), std::min(*count, size), ids);
        *count = size + plateListGrowth;
    } else {
        *count = size;
    }
    return true;
}

bool FakeQuoteHost::GetPlatesetIDs(INT64 platesetId, INT64* ids, int* count) {
    return ReadPlateList(platesets, platesetId, ids, count);
}

bool FakeQuoteHost::GetPlateSubIDs(INT64 plateId, INT64* ids, int* count) {
    return ReadPlateList(plates, plateId, ids, count);
}

int FakeQuoteHost::GetPriceSpread(INT64, int price, int) {
    Count("GetPriceSpread");
    spreadPrices.push_back(price);
    return priceSpread;
}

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
int FakeQuoteHost::SubscribeKLData(const GUID*, const wchar_t* code, int market, bool subscribe,
                                   int stockSubType, SOCKET socket) {
    return Subscribe(stockSubType, code, market, subscribe, socket);
}
int FakeQuoteHost::SubscribeBrokerQueue(const GUID*, const wchar_t* code, int market, bool subscribe,
                                        SOCKET socket) {
    return Subscribe(14, code, market, subscribe, socket);
}

int FakeQuoteHost::Pull(const char* what, int* cookie, const wchar_t* code, int market, int klType) {
    Count(std::string("Request") + what);
    INT64 id = 0;
    for (const FakeStock& stock : stocks) {
        if (stock.market == market && stock.code == code) id = stock.id;
    }
    if (pullResult == 0 && pullWritesCookie) *cookie = ++m_nextCookie;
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
    if (snapshotResult == 0 && snapshotWritesCookie)
        *cookie = nextSnapshotCookie != 0 ? std::exchange(nextSnapshotCookie, 0) : ++m_nextCookie;
    snapshotCalls.push_back({std::vector<INT64>(stockIds, stockIds + count), *cookie});
    SignalRequest();
    return snapshotResult;
}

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

void FakeQuoteHost::CancelSnapshot(int cookie) {
    cancelledSnapshots.push_back(cookie);
}

void FakeQuoteHost::NotifySocketClosed(const GUID*, SOCKET socket) {
    Count("NotifySocketClosed");
    closedSockets.push_back(socket);
}

int FakeQuoteHost::ReportRequest(const GUID*, int protocol) {
    Count("ReportRequest");
    reported.push_back(protocol);
    return 0;
}

}  // namespace quotetest
