#include "hostsim/services/SimQuoteData.h"

#include <cwchar>
#include <optional>

#include "common/TimeText.h"
#include "hostsim/recording/CallNote.h"
#include "hostsim/services/HostText.h"

namespace hostsim {

namespace {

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

HostRTDataRecord ToHost(const MinuteRecord& minute) {
    HostRTDataRecord record{};
    record.Status = minute.status;
    record.Time = minute.time;
    record.OpenedMins = minute.openedMins;
    record.CurPrice = minute.price;
    record.LastClose = minute.lastClose;
    record.AvgPrice = minute.averagePrice;
    record.Volume = minute.volume;
    record.Turnover = minute.turnover;
    return record;
}

HostKLDataRecord ToHost(const BarRecord& bar) {
    HostKLDataRecord record{};
    record.Status = bar.status;
    record.Time = bar.time;
    record.Open = bar.open;
    record.Close = bar.close;
    record.High = bar.high;
    record.Low = bar.low;
    record.PERatio = bar.peRatio;
    record.TurnoverRate = bar.turnoverRate;
    record.Volume = bar.volume;
    record.Turnover = bar.turnover;
    return record;
}

HostTickerRecord ToHost(const TickRecord& tick) {
    HostTickerRecord record{};
    record.Price = tick.price;
    record.Time = tick.time;
    record.Direction = tick.direction;
    record.Sequence = tick.sequence;
    record.Volume = tick.volume;
    record.Turnover = tick.turnover;
    return record;
}

HostGearRecord ToHost(const GearLevel& gear) {
    HostGearRecord record{};
    record.BuyPrice = gear.buyPrice;
    record.SellPrice = gear.sellPrice;
    record.BuyVol = gear.buyVolume;
    record.SellVol = gear.sellVolume;
    record.BuyOrder = gear.buyOrders;
    record.SellOrder = gear.sellOrders;
    return record;
}

// A host array the plug-in gives back through the matching Free call.
template <typename HostRecord, typename Record>
HostRecord* NewHostArray(const std::vector<Record>& records) {
    HostRecord* array = new HostRecord[records.size()];
    for (std::size_t i = 0; i < records.size(); ++i) {
        array[i] = ToHost(records[i]);
    }
    return array;
}

// Date and time texts of the stock's market: "YYYY-MM-DD hh:mm:ss", split at the blank.
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kTimeStart = 11;

std::wstring MarketTimeText(const SimStock* stock, int timeValue) {
    if (stock == nullptr) {
        return {};
    }
    std::string text;
    FormatMarketTime(text, timeValue, stock->market);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

SimQuoteData::SimQuoteData(SimMarket& market, CallRecorder& recorder)
    : m_market(market), m_universe(market.Universe()), m_recorder(recorder) {}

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

bool SimQuoteData::IsStockSubscribed(INT64 stockId, int stockSubType) {
    Note("IHostQuoteData::IsStockSubscribed", {stockId, stockSubType});
    return m_market.IsSubscribed(stockId, stockSubType);
}

void SimQuoteData::Reserved_1() {
    Note("IHostQuoteData::Reserved_1", {});
}

bool SimQuoteData::GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) {
    Note("IHostQuoteData::GetBasicPrice", {stockId});
    std::optional<QuoteRecord> quote = m_market.QuoteOf(stockId);
    if (!quote || record == nullptr) {
        return false;
    }
    *record = HostBasicPriceRecord{};
    record->Open = quote->open;
    record->LastClose = quote->lastClose;
    record->CurPrice = quote->price;
    record->High = quote->high;
    record->Low = quote->low;
    record->Volume = quote->volume;
    record->Turnover = quote->turnover;
    record->Time = quote->time;
    record->LotSize = quote->lotSize;
    return true;
}

bool SimQuoteData::GetGearPrice(INT64 stockId, HostGearRecord* gears, int count) {
    Note("IHostQuoteData::GetGearPrice", {stockId, count});
    std::vector<GearLevel> book = m_market.GearsOf(stockId);
    if (book.empty() || gears == nullptr || count <= 0) {
        return false;
    }
    for (std::size_t level = 0; level < book.size() && level < static_cast<std::size_t>(count); ++level) {
        gears[level] = ToHost(book[level]);
    }
    return true;
}

int SimQuoteData::GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64 startSequence) {
    Note("IHostQuoteData::GetTickerList", {stockId, maxCount, startSequence});
    if (maxCount < 0 || m_universe.FindById(stockId) == nullptr) {
        return -1;
    }
    std::vector<TickRecord> ticks =
        m_market.TicksOf(stockId, startSequence, buffer == nullptr ? 0 : maxCount);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        buffer[i] = ToHost(ticks[i]);
    }
    return static_cast<int>(ticks.size());
}

bool SimQuoteData::GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) {
    Note("IHostQuoteData::GetRTData", {stockId});
    NoItems(items, count);
    if (items == nullptr || count == nullptr || !m_market.IsRTDataReady(stockId)) {
        return false;
    }
    std::vector<MinuteRecord> minutes = m_market.MinutesOf(stockId);
    if (minutes.empty()) {
        return false;
    }
    *items = NewHostArray<HostRTDataRecord>(minutes);
    *count = static_cast<int>(minutes.size());
    ++m_outstandingArrays;
    return true;
}

int SimQuoteData::IsRTDataReady(INT64 stockId) {
    Note("IHostQuoteData::IsRTDataReady", {stockId});
    return m_market.IsRTDataReady(stockId) ? 1 : 0;
}

void SimQuoteData::FreeRTData(HostRTDataRecord* items) {
    Note("IHostQuoteData::FreeRTData", {});
    if (items != nullptr) {
        --m_outstandingArrays;
        delete[] items;
    }
}

bool SimQuoteData::GetKLData(INT64 stockId, HostKLDataRecord** items, int* count, int klType, int rehabType) {
    Note("IHostQuoteData::GetKLData", {stockId, klType, rehabType});
    NoItems(items, count);
    if (items == nullptr || count == nullptr || !m_market.IsKLDataReady(stockId, klType)) {
        return false;
    }
    std::vector<BarRecord> bars = m_market.BarsOf(stockId, klType, rehabType);
    if (bars.empty()) {
        return false;
    }
    *items = NewHostArray<HostKLDataRecord>(bars);
    *count = static_cast<int>(bars.size());
    ++m_outstandingArrays;
    return true;
}

int SimQuoteData::IsKLDataReady(INT64 stockId, int klType) {
    Note("IHostQuoteData::IsKLDataReady", {stockId, klType});
    return m_market.IsKLDataReady(stockId, klType) ? 1 : 0;
}

void SimQuoteData::FreeKLData(HostKLDataRecord* items) {
    Note("IHostQuoteData::FreeKLData", {});
    if (items != nullptr) {
        --m_outstandingArrays;
        delete[] items;
    }
}

// Reading marks nothing in this host: data stays readable until its market changes state.
int SimQuoteData::MarkRTDataRead(INT64 stockId) {
    Note("IHostQuoteData::MarkRTDataRead", {stockId});
    return 0;
}

int SimQuoteData::MarkKLDataRead(INT64 stockId, int klType) {
    Note("IHostQuoteData::MarkKLDataRead", {stockId, klType});
    return 0;
}

// Not simulated yet (reference data, history K-lines, plates, broker queues, global state): no data.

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
    CopyText(text, HOST_TIME_TEXT_UNITS, MarketTimeText(m_universe.FindById(stockId), timeValue));
}

void SimQuoteData::FormatDateText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatDateText", {stockId, timeValue});
    CopyText(text, HOST_TIME_TEXT_UNITS,
             MarketTimeText(m_universe.FindById(stockId), timeValue).substr(0, kDateLength));
}

void SimQuoteData::FormatTimeText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatTimeText", {stockId, timeValue});
    std::wstring full = MarketTimeText(m_universe.FindById(stockId), timeValue);
    CopyText(text, HOST_TIME_TEXT_UNITS, full.size() > kTimeStart ? full.substr(kTimeStart) : std::wstring());
}

// The array stays valid until the next call (the plug-in does not free it).
void SimQuoteData::GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) {
    Note("IHostQuoteData::GetSubscribedList", {socket});
    NoItems(items, count);
    if (items == nullptr || count == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    m_subscribedList.clear();
    for (const SubscriptionRecord& held : m_market.SubscriptionsOf(socket)) {
        m_subscribedList.push_back({held.stockId, held.kind, held.socket});
    }
    *items = m_subscribedList.empty() ? nullptr : m_subscribedList.data();
    *count = static_cast<int>(m_subscribedList.size());
}

bool SimQuoteData::GetBatchBasic(INT64 stockId, HostBatchBasicRecord*) {
    Note("IHostQuoteData::GetBatchBasic", {stockId});
    return false;
}

bool SimQuoteData::SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) {
    Note("IHostQuoteData::SetStockPush", {socket, stockId, stockPushType, drop ? 1 : 0});
    if (socket <= 0 || m_universe.FindById(stockId) == nullptr || stockPushType < SUB_BASIC_PRICE ||
        stockPushType > SUB_BROKER_QUEUE) {
        return false;
    }
    m_market.SetPush(socket, stockId, stockPushType, drop);
    return true;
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
