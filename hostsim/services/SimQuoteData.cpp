#include "hostsim/services/SimQuoteData.h"

#include <cwchar>

#include "hostsim/recording/CallNote.h"

namespace hostsim {

namespace {

// Copies a text into a host buffer of the given units, always NUL-terminated.
void CopyText(wchar_t* out, std::size_t units, const std::wstring& text) {
    if (out == nullptr) {
        return;
    }
    std::size_t n = text.size() < units - 1 ? text.size() : units - 1;
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

template <typename T>
void SetIfWanted(T* out, T value) {
    if (out != nullptr) {
        *out = value;
    }
}

template <typename Item>
void NoItems(Item** items, int* count) {
    SetIfWanted(items, static_cast<Item*>(nullptr));
    SetIfWanted(count, 0);
}

}  // namespace

SimQuoteData::SimQuoteData(const StockUniverse& universe, CallRecorder& recorder)
    : m_universe(universe), m_recorder(recorder) {}

void SimQuoteData::Note(const char* operation, std::initializer_list<long long> numbers,
                        const wchar_t* text) {
    NoteCall(m_recorder, operation, numbers, nullptr, text);
}

INT64 SimQuoteData::GetStockIDByCode(const wchar_t* code, int market) {
    Note("IHostQuoteData::GetStockIDByCode", {market}, code);
    if (code == nullptr) {
        return 0;
    }
    const SimStock* stock = m_universe.FindByCode(market, code);
    return stock == nullptr ? 0 : stock->id;
}

bool SimQuoteData::GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                                int* stockType, int* childType, INT64* ownerStockId) {
    Note("IHostQuoteData::GetStockInfo", {stockId});
    const SimStock* stock = m_universe.FindById(stockId);
    if (stock == nullptr) {
        return false;
    }
    SetIfWanted(market, stock->market);
    CopyText(code, HOST_CODE_UNITS, stock->code);
    CopyText(name, HOST_NAME_UNITS, stock->name);
    SetIfWanted(lotSize, stock->lotSize);
    SetIfWanted(stockType, stock->stockType);
    SetIfWanted(childType, stock->childType);
    SetIfWanted(ownerStockId, stock->ownerId);
    return true;
}

int SimQuoteData::GetPriceSpread(INT64 stockId, int price, int mode) {
    Note("IHostQuoteData::GetPriceSpread", {stockId, price, mode});
    const SimStock* stock = m_universe.FindById(stockId);
    return stock == nullptr ? 0 : m_universe.Ladder().StepAt(stock->market, price);
}

// Market data not simulated yet: every read answers "no data".

bool SimQuoteData::IsStockSubscribed(INT64 stockId, int stockSubType) {
    Note("IHostQuoteData::IsStockSubscribed", {stockId, stockSubType});
    return false;
}

void SimQuoteData::Reserved_1() {
    Note("IHostQuoteData::Reserved_1", {});
}

bool SimQuoteData::GetBasicPrice(INT64 stockId, HostBasicPriceRecord*) {
    Note("IHostQuoteData::GetBasicPrice", {stockId});
    return false;
}

bool SimQuoteData::GetGearPrice(INT64 stockId, HostGearRecord*, int count) {
    Note("IHostQuoteData::GetGearPrice", {stockId, count});
    return false;
}

int SimQuoteData::GetTickerList(INT64 stockId, HostTickerRecord*, int maxCount, INT64 startSequence) {
    Note("IHostQuoteData::GetTickerList", {stockId, maxCount, startSequence});
    return 0;
}

bool SimQuoteData::GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) {
    Note("IHostQuoteData::GetRTData", {stockId});
    NoItems(items, count);
    return false;
}

int SimQuoteData::IsRTDataReady(INT64 stockId) {
    Note("IHostQuoteData::IsRTDataReady", {stockId});
    return 0;
}

void SimQuoteData::FreeRTData(HostRTDataRecord*) {
    Note("IHostQuoteData::FreeRTData", {});
}

bool SimQuoteData::GetKLData(INT64 stockId, HostKLDataRecord** items, int* count, int klType, int rehabType) {
    Note("IHostQuoteData::GetKLData", {stockId, klType, rehabType});
    NoItems(items, count);
    return false;
}

int SimQuoteData::IsKLDataReady(INT64 stockId, int klType) {
    Note("IHostQuoteData::IsKLDataReady", {stockId, klType});
    return 0;
}

void SimQuoteData::FreeKLData(HostKLDataRecord*) {
    Note("IHostQuoteData::FreeKLData", {});
}

int SimQuoteData::MarkRTDataRead(INT64 stockId) {
    Note("IHostQuoteData::MarkRTDataRead", {stockId});
    return 0;
}

int SimQuoteData::MarkKLDataRead(INT64 stockId, int klType) {
    Note("IHostQuoteData::MarkKLDataRead", {stockId, klType});
    return 0;
}

void SimQuoteData::GetTradeDates(int market, const wchar_t*, const wchar_t*, int** dates, int* count) {
    Note("IHostQuoteData::GetTradeDates", {market});
    NoItems(dates, count);
}

void SimQuoteData::GetStockList(int market, int stockType, HostStockListItem*** items, int* count) {
    Note("IHostQuoteData::GetStockList", {market, stockType});
    NoItems(items, count);
}

bool SimQuoteData::GetExRightInfo(const INT64*, int stockCount, HostExRightItem** items, int* count) {
    Note("IHostQuoteData::GetExRightInfo", {stockCount});
    NoItems(items, count);
    return false;
}

bool SimQuoteData::GetHistoryKL(int market, INT64 stockId, int klType, int rehabType, const wchar_t*,
                                const wchar_t*, int maxKLNum, int* hasNext, int* nextTime, HostKLItem** items,
                                int* count) {
    Note("IHostQuoteData::GetHistoryKL", {market, stockId, klType, rehabType, maxKLNum});
    SetIfWanted(hasNext, 0);
    SetIfWanted(nextTime, 0);
    NoItems(items, count);
    return false;
}

void SimQuoteData::Reserved_19() {
    Note("IHostQuoteData::Reserved_19", {});
}

void SimQuoteData::Reserved_20() {
    Note("IHostQuoteData::Reserved_20", {});
}

bool SimQuoteData::GetSuspendDays(INT64 stockId, const wchar_t*, const wchar_t*, INT64** days, int* count) {
    Note("IHostQuoteData::GetSuspendDays", {stockId});
    NoItems(days, count);
    return false;
}

void SimQuoteData::FormatDateTimeText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatDateTimeText", {stockId, timeValue});
    CopyText(text, HOST_TIME_TEXT_UNITS, L"");
}

void SimQuoteData::FormatDateText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatDateText", {stockId, timeValue});
    CopyText(text, HOST_TIME_TEXT_UNITS, L"");
}

void SimQuoteData::FormatTimeText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatTimeText", {stockId, timeValue});
    CopyText(text, HOST_TIME_TEXT_UNITS, L"");
}

void SimQuoteData::GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) {
    Note("IHostQuoteData::GetSubscribedList", {socket});
    NoItems(items, count);
}

bool SimQuoteData::GetBatchBasic(INT64 stockId, HostBatchBasicRecord*) {
    Note("IHostQuoteData::GetBatchBasic", {stockId});
    return false;
}

bool SimQuoteData::SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) {
    Note("IHostQuoteData::SetStockPush", {socket, stockId, stockPushType, drop ? 1 : 0});
    return false;
}

bool SimQuoteData::GetPlatesetIDs(INT64 platesetId, INT64*, int* count) {
    Note("IHostQuoteData::GetPlatesetIDs", {platesetId});
    SetIfWanted(count, 0);
    return false;
}

bool SimQuoteData::GetPlateSubIDs(INT64 plateId, INT64*, int* count) {
    Note("IHostQuoteData::GetPlateSubIDs", {plateId});
    SetIfWanted(count, 0);
    return false;
}

bool SimQuoteData::GetBrokerQueue(INT64 stockId, HostBrokerItem*, int* count) {
    Note("IHostQuoteData::GetBrokerQueue", {stockId});
    SetIfWanted(count, 0);
    return false;
}

void SimQuoteData::GetGlobalState(HostGlobalStateRecord*) {
    Note("IHostQuoteData::GetGlobalState", {});
}

}  // namespace hostsim
