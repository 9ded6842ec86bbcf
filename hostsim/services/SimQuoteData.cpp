/*
 * Answers the plug-in's quote reads from the simulated market. Single records and short lists are
 * copied into the caller's buffers; larger results are handed out as arrays under one of three
 * ownership rules. GetRTData gives a new array that FreeRTData deletes, GetKLData lends one that
 * FreeKLData returns to m_klines, and m_outstandingArrays counts both. The other lists live in
 * member vectors, refilled under m_listLock, so a second call of the same read, from whichever
 * thread, ends the life of the first array. Outputs are emptied before the checks, so a refused
 * read hands out nothing stale.
 */
#include "hostsim/services/SimQuoteData.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "common/TimeText.h"
#include "hostsim/market/TradingCalendar.h"
#include "hostsim/recording/CallNote.h"
#include "hostsim/services/HostKLItem.h"
#include "hostsim/services/HostRecordsOf.h"
#include "hostsim/services/HostText.h"

namespace hostsim {

namespace {

// Lets a caller pass null for a value it does not need, so the lookups can have many optional
// outputs without a check at each one.
template <typename T>
void SetIfWanted(T* out, T value) {
    if (out != nullptr) {
        *out = value;
    }
}

// Puts a list's outputs into their empty state. The reads call it before their own null checks,
// which is why either pointer may be null here.
template <typename Item>
void NoItems(Item** items, int* count) {
    // The cast is needed: a bare nullptr would deduce T as std::nullptr_t, in conflict with the
    // Item* deduced from the first argument.
    SetIfWanted(items, static_cast<Item*>(nullptr));
    SetIfWanted(count, 0);
}

HostRTDataRecord ToHost(const MinuteRecord& minute) {
    // The braces clear the record first, so a host field that is not assigned below does not carry
    // garbage to the plug-in. The other conversions do the same.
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
    // Has to be new[], because FreeRTData releases the array with delete[]. The size is fixed
    // here, so the caller must take its count from the same list.
    HostRecord* array = new HostRecord[records.size()];
    for (std::size_t i = 0; i < records.size(); ++i) {
        array[i] = ToHost(records[i]);
    }
    return array;
}

// An array the host keeps: its data, or null when empty.
template <typename Item>
void HandOut(std::vector<Item>& kept, Item** items, int* count) {
    *items = kept.empty() ? nullptr : kept.data();
    *count = static_cast<int>(kept.size());
}

// Keeps a missing text apart from an empty one: null becomes nullopt, which the callers turn back
// into a null pointer, while an empty text stays a real string. The market functions take pointers
// to wstring, so the copy must live in the caller until they return.
std::optional<std::wstring> TextOf(const wchar_t* text) {
    return text == nullptr ? std::nullopt : std::optional<std::wstring>(text);
}

// The one cash dividend of the event, paid per kCashDivShares shares; adjustments are A x price + B.
constexpr std::uint32_t kCashDivShares = 10;

HostExRightItem ToHost(const ExRightRecord& event) {
    HostExRightItem item{};
    item.StockID = event.stockId;
    item.ExDivDate = static_cast<std::uint32_t>(TradingCalendar::DateNumberOf(event.day));
    item.CashDivDivisor = kCashDivShares;
    // The cast comes before the multiplication, so the product is formed in double and neither
    // overflows an integer nor loses its fraction in the division.
    item.PerCashDiv = static_cast<double>(event.dividendPerShare) * kCashDivShares / 1000.0;
    item.ForwardAdjFactorA = event.forwardFactor / 1000.0;
    item.BackwardAdjFactorA = 1000.0 / event.forwardFactor;
    return item;
}
// Fills a host buffer of *count items (none when null) from list; *count becomes the number written, or
// the list's length when there is no buffer. False, with *count 0, when there is no list.
template <typename HostItem, typename Item, typename Convert>
bool FillHostList(const std::optional<std::vector<Item>>& list, HostItem* buffer, int* count,
                  Convert convert) {
    // Without a count there is neither a known room nor a place for the result, so this fails even
    // when a list exists.
    if (count == nullptr) {
        return false;
    }
    // *count is input and output at once, so the room must be read before the count is cleared.
    // With room for 2 and a list of 5, two items are written and *count ends at 2; with a null
    // buffer the room is ignored and *count becomes 5.
    const int room = *count;
    *count = 0;
    if (!list) {
        return false;
    }
    if (buffer == nullptr) {
        *count = static_cast<int>(list->size());
        return true;
    }
    // The index is compared as int so that a negative room stops the loop at once; compared as
    // unsigned, -1 would count as a huge room. With no room nothing is written, yet the call still
    // succeeds with *count 0.
    for (std::size_t i = 0; i < list->size() && static_cast<int>(i) < room; ++i) {
        buffer[i] = convert((*list)[i]);
        ++*count;
    }
    return true;
}

// The host's version, as its global state gives it.
constexpr int kHostVersion[3] = {4, 12, 3};

// Date and time texts of the stock's market: "YYYY-MM-DD hh:mm:ss", split at the blank.
constexpr std::size_t kDateLength = 10;
// The ten date characters take positions 0 to 9 and the blank position 10, so the time begins at
// 11.
constexpr std::size_t kTimeStart = 11;

// The market's text of the time value, or nothing for a stock this host does not know; its length.
std::size_t MarketTimeText(const SimStock* stock, int timeValue, TimeTextBuffer& text) {
    // For an unknown stock the buffer is left unwritten, so callers must go by the returned length
    // and not by what the buffer holds.
    return stock == nullptr ? 0 : WriteMarketTime(text, timeValue, stock->market);
}

// Widens [from, from + length) of an ASCII text into a host buffer, cut to fit and NUL-terminated.
void CopyAsciiText(wchar_t* out, const char* from, std::size_t length) {
    if (out == nullptr) {
        return;
    }
    // One unit is held back for the terminator, so the caller's buffer must have
    // HOST_TIME_TEXT_UNITS units whichever of the three texts is asked for.
    const std::size_t n = std::min(length, static_cast<std::size_t>(HOST_TIME_TEXT_UNITS - 1));
    for (std::size_t i = 0; i < n; ++i) {
        // Goes through unsigned char so that a byte above 127 could not be sign-extended into a
        // different wide character.
        out[i] = static_cast<unsigned char>(from[i]);
    }
    // Also runs for length 0, which is how an unknown stock comes out as an empty text instead of
    // leaving the old one in place.
    out[n] = L'\0';
}

}  // namespace

// The market and the recorder are held by reference and must outlive this object, as must the
// universe, which is reached through the market.
SimQuoteData::SimQuoteData(SimMarket& market, CallRecorder& recorder, bool refuseReads)
    : m_market(market),
      m_universe(market.Universe()),
      m_reference(market),
      m_klines(market),
      m_recorder(recorder),
      m_refuseReads(refuseReads) {}

// These calls carry no GUID, so null goes in its place; a text, where there is one, follows it.
void SimQuoteData::Note(const char* operation, std::initializer_list<long long> numbers,
                        const wchar_t* text) {
    NoteCall(m_recorder, operation, numbers, nullptr, text);
}

INT64 SimQuoteData::GetStockIDByCode(const wchar_t* code, int market) {
    Note("IHostQuoteData::GetStockIDByCode", {market}, code);
    if (code == nullptr) {
        return 0;
    }
    // Stocks are searched before plates, so a code found in both gives the stock's id. Plates
    // share the id space that GetStockInfo reads, and 0 means that neither knows the code.
    if (const SimStock* stock = m_universe.FindByCode(market, code)) {
        return stock->id;
    }
    const SimPlate* plate = m_market.Plates().FindByCode(market, code);
    return plate == nullptr ? 0 : plate->id;
}

bool SimQuoteData::GetStockInfo(INT64 stockId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                                int* stockType, int* childType, INT64* ownerStockId) {
    Note("IHostQuoteData::GetStockInfo", {stockId});
    const SimStock* stock = m_universe.FindById(stockId);
    if (stock == nullptr) {
        // An id that is no stock may still be a plate, so the answer of the plate lookup, failure
        // included, becomes the answer of this call.
        return GetPlateInfo(stockId, market, code, name, lotSize, stockType, childType, ownerStockId);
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

// The plate half of GetStockInfo. It makes no note of its own, so a plate lookup is recorded once,
// under the name the plug-in called.
bool SimQuoteData::GetPlateInfo(INT64 plateId, int* market, wchar_t* code, wchar_t* name, int* lotSize,
                                int* stockType, int* childType, INT64* ownerStockId) {
    const SimPlate* plate = m_market.Plates().FindById(plateId);
    if (plate == nullptr) {
        return false;
    }
    SetIfWanted(market, plate->market);
    CopyText(code, HOST_CODE_UNITS, plate->code);
    CopyText(name, HOST_NAME_UNITS, plate->name);
    // A plate is not traded in lots and has no owner, so these outputs are set to 0 rather than
    // left alone; a caller that reuses its variables does not see the previous stock's values.
    SetIfWanted(lotSize, 0);
    SetIfWanted(stockType, static_cast<int>(SIM_STOCK_PLATE));
    SetIfWanted(childType, 0);
    SetIfWanted(ownerStockId, INT64{0});
    return true;
}

int SimQuoteData::GetPriceSpread(INT64 stockId, int price, int mode) {
    Note("IHostQuoteData::GetPriceSpread", {stockId, price, mode});
    const SimStock* stock = m_universe.FindById(stockId);
    // The step depends on the stock's market and the price. An unknown stock gives 0, so a caller
    // must check the result before dividing by it.
    return stock == nullptr ? 0 : m_universe.Ladder().StepAt(stock->market, price);
}

bool SimQuoteData::IsStockSubscribed(INT64 stockId, int stockSubType) {
    Note("IHostQuoteData::IsStockSubscribed", {stockId, stockSubType});
    return m_market.IsSubscribed(stockId, stockSubType);
}

// The entry in the recorder is the whole effect of this call and of the other reserved ones.
void SimQuoteData::Reserved_1() {
    Note("IHostQuoteData::Reserved_1", {});
}

bool SimQuoteData::GetBasicPrice(INT64 stockId, HostBasicPriceRecord* record) {
    Note("IHostQuoteData::GetBasicPrice", {stockId});
    std::optional<QuoteRecord> quote = m_market.QuoteOf(stockId);
    // On failure the caller's record keeps its old content. On success it is reset before the
    // fields are filled, so nothing from an earlier quote remains.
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
    const std::optional<GearBook> book = m_market.GearsOf(stockId);
    // A count of zero or less is refused here, which also keeps the cast to size_t in the loop
    // from turning a negative count into a huge one.
    if (!book || gears == nullptr || count <= 0) {
        return false;
    }
    // Stops at the shorter of the book and the caller's array. If the book had 5 levels and count
    // were 10, gears[5] to gears[9] would keep what the caller had put there.
    for (std::size_t level = 0; level < book->size() && level < static_cast<std::size_t>(count); ++level) {
        gears[level] = ToHost((*book)[level]);
    }
    return true;
}

int SimQuoteData::GetTickerList(INT64 stockId, HostTickerRecord* buffer, int maxCount, INT64 startSequence) {
    Note("IHostQuoteData::GetTickerList", {stockId, maxCount, startSequence});
    // -1 marks a bad request, while 0 is a valid answer for a known stock without matching ticks.
    if (maxCount < 0 || m_universe.FindById(stockId) == nullptr) {
        return -1;
    }
    // A null buffer lowers the limit to 0. The copy loop below has no bound of its own, so it
    // relies on TicksOf returning no more ticks than the limit it is given.
    std::vector<TickRecord> ticks =
        m_market.TicksOf(stockId, startSequence, buffer == nullptr ? 0 : maxCount);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        buffer[i] = ToHost(ticks[i]);
    }
    return static_cast<int>(ticks.size());
}

bool SimQuoteData::GetRTData(INT64 stockId, HostRTDataRecord** items, int* count) {
    Note("IHostQuoteData::GetRTData", {stockId});
    // Has to come before the checks, so that each way out with false leaves null and 0 in the
    // outputs that were given.
    NoItems(items, count);
    if (items == nullptr || count == nullptr || !m_market.IsRTDataReady(stockId)) {
        return false;
    }
    std::vector<MinuteRecord> minutes = m_market.MinutesOf(stockId);
    // No minutes counts as failure, so true means at least one item and one FreeRTData call owed
    // by the plug-in.
    if (minutes.empty()) {
        return false;
    }
    *items = NewHostArray<HostRTDataRecord>(minutes);
    *count = static_cast<int>(minutes.size());
    // Counted only once an array has really been handed out; FreeRTData takes it off again.
    ++m_outstandingArrays;
    return true;
}

int SimQuoteData::IsRTDataReady(INT64 stockId) {
    Note("IHostQuoteData::IsRTDataReady", {stockId});
    return m_market.IsRTDataReady(stockId) ? 1 : 0;
}

void SimQuoteData::FreeRTData(HostRTDataRecord* items) {
    Note("IHostQuoteData::FreeRTData", {});
    // delete[] would accept null by itself; the check is there for the count, which must not drop
    // when no array comes back.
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
    // The loan stays the property of m_klines. The plug-in must hand the same pointer to
    // FreeKLData, not to FreeRTData, which would delete it.
    const KeptKLines::Loan loan = m_klines.Lend(stockId, klType, rehabType);
    if (loan.items == nullptr) {
        return false;
    }
    *items = loan.items;
    *count = loan.count;
    ++m_outstandingArrays;
    return true;
}

int SimQuoteData::IsKLDataReady(INT64 stockId, int klType) {
    Note("IHostQuoteData::IsKLDataReady", {stockId, klType});
    return m_market.IsKLDataReady(stockId, klType) ? 1 : 0;
}

void SimQuoteData::FreeKLData(HostKLDataRecord* items) {
    Note("IHostQuoteData::FreeKLData", {});
    // Nothing is deleted here. The count drops only when GiveBack accepts the pointer, so one that
    // it turns down leaves the count as it was.
    if (items != nullptr && m_klines.GiveBack(items)) {
        --m_outstandingArrays;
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

void SimQuoteData::GetTradeDates(int market, const wchar_t* startDate, const wchar_t* endDate, int** dates,
                                 int* count) {
    Note("IHostQuoteData::GetTradeDates", {market});
    NoItems(dates, count);
    // The method returns no status, so a refused read looks to the plug-in just like a range
    // without trading days: null and 0.
    if (dates == nullptr || count == nullptr || m_refuseReads) {
        return;
    }
    const std::optional<std::wstring> start = TextOf(startDate);
    const std::optional<std::wstring> end = TextOf(endDate);
    // Covers both the refill and the hand-out, so two threads cannot rebuild a vector at once. It
    // is released on return, and from then on the plug-in's pointer depends on no one repeating
    // this read.
    std::lock_guard<std::mutex> guard(m_listLock);
    // The assignment may replace the vector's storage, and it ends the life of the array given out
    // by the previous call.
    m_tradeDates = m_reference.TradeDates(market, start ? &*start : nullptr, end ? &*end : nullptr);
    HandOut(m_tradeDates, dates, count);
}

void SimQuoteData::GetStockList(int market, int stockType, HostStockListItem*** items, int* count) {
    Note("IHostQuoteData::GetStockList", {market, stockType});
    NoItems(items, count);
    if (items == nullptr || count == nullptr || m_refuseReads) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    // Clearing ends the life of the previous call's items and of the pointers to them, which are
    // rebuilt below.
    m_stockList.clear();
    for (const SimStock* stock : m_reference.StockList(market, stockType)) {
        HostStockListItem item{};
        item.StockID = stock->id;
        item.LotSize = stock->lotSize;
        item.StockType = stock->stockType;
        CopyText(item.StockName, HOST_STOCK_LIST_NAME_UNITS, stock->name);
        CopyText(item.StockCode, HOST_CODE_UNITS, stock->code);
        item.StockChildType = stock->childType;
        item.OwnerStockID = stock->ownerId;
        CopyText(item.ListTime, HOST_LIST_TIME_UNITS, m_reference.ListTimeOf(stock->id));
        m_stockList.push_back(item);
    }
    // The pointers are taken in a second pass, once m_stockList has stopped growing. Taken during
    // the first loop, they would dangle as soon as a push_back moved the items to larger storage.
    m_stockListPointers.clear();
    for (HostStockListItem& item : m_stockList) {
        m_stockListPointers.push_back(&item);
    }
    // The plug-in gets an array of pointers into m_stockList, so both vectors must stay unchanged
    // until the next call.
    HandOut(m_stockListPointers, items, count);
}

bool SimQuoteData::GetExRightInfo(const INT64* stockIds, int stockCount, HostExRightItem** items,
                                  int* count) {
    Note("IHostQuoteData::GetExRightInfo", {stockCount});
    NoItems(items, count);
    // Asking for zero stocks is valid, even with a null id array, and succeeds with no items; null
    // ids are refused only when the count says there is something to read.
    if (items == nullptr || count == nullptr || stockCount < 0 || (stockCount > 0 && stockIds == nullptr) ||
        m_refuseReads) {
        return false;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    m_exRights.clear();
    for (int i = 0; i < stockCount; ++i) {
        // Stocks without an event are skipped, so positions do not match the input: of three ids
        // where the second has no event, two items come back. The caller must match them by
        // StockID. An id given twice yields its event twice.
        if (std::optional<ExRightRecord> event = m_reference.ExRightOf(stockIds[i])) {
            m_exRights.push_back(ToHost(*event));
        }
    }
    HandOut(m_exRights, items, count);
    return true;
}

bool SimQuoteData::GetHistoryKL(int market, INT64 stockId, int klType, int rehabType,
                                const wchar_t* startDate, const wchar_t* endDate, int maxKLNum, int* hasNext,
                                int* nextTime, HostKLItem** items, int* count) {
    Note("IHostQuoteData::GetHistoryKL", {market, stockId, klType, rehabType, maxKLNum});
    // Cleared ahead of the null checks, which SetIfWanted makes possible, so a failed call cannot
    // leave an old hasNext that keeps a paging caller going.
    SetIfWanted(hasNext, 0);
    SetIfWanted(nextTime, 0);
    NoItems(items, count);
    const SimStock* stock = m_universe.FindById(stockId);
    // The stock must belong to the market the caller names; an id that exists in another market
    // fails just as an unknown one does.
    if (hasNext == nullptr || nextTime == nullptr || items == nullptr || count == nullptr ||
        stock == nullptr || stock->market != market || m_refuseReads) {
        return false;
    }
    const std::optional<std::wstring> start = TextOf(startDate);
    const std::optional<std::wstring> end = TextOf(endDate);
    std::optional<HistoryPage> page = m_market.HistoryKLinesOf(
        stockId, klType, rehabType, start ? &*start : nullptr, end ? &*end : nullptr, maxKLNum);
    // No page is a failure, but a page without bars goes on and succeeds with null items and count
    // 0.
    if (!page) {
        return false;
    }
    // Taken only after the market has delivered the page, so the lock is held just for the
    // conversion and the hand-out.
    std::lock_guard<std::mutex> guard(m_listLock);
    m_historyKL.clear();
    for (const HistoryBar& bar : page->bars) {
        m_historyKL.push_back(ToHostKLItem(bar));
    }
    HandOut(m_historyKL, items, count);
    *hasNext = page->hasNext ? 1 : 0;
    *nextTime = page->nextTime;
    return true;
}

void SimQuoteData::Reserved_19() {
    Note("IHostQuoteData::Reserved_19", {});
}

void SimQuoteData::Reserved_20() {
    Note("IHostQuoteData::Reserved_20", {});
}

bool SimQuoteData::GetSuspendDays(INT64 stockId, const wchar_t* startDate, const wchar_t* endDate,
                                  INT64** days, int* count) {
    Note("IHostQuoteData::GetSuspendDays", {stockId});
    NoItems(days, count);
    if (days == nullptr || count == nullptr || m_refuseReads) {
        return false;
    }
    const std::optional<std::wstring> start = TextOf(startDate);
    const std::optional<std::wstring> end = TextOf(endDate);
    std::optional<std::vector<int>> found =
        m_reference.SuspensionDays(stockId, start ? &*start : nullptr, end ? &*end : nullptr);
    // No result at all is a failure; an empty list is a success with null and 0, meaning that no
    // suspended day was found.
    if (!found) {
        return false;
    }
    const SimStock* stock = m_universe.FindById(stockId);
    std::lock_guard<std::mutex> guard(m_listLock);
    m_suspendDays.clear();
    // The day value is the time of the day's open, the form FormatDateText reads.
    for (int day : *found) {
        m_suspendDays.push_back(
            static_cast<std::uint32_t>(TradingCalendar::MinuteTime(stock->market, day, 0)));
    }
    HandOut(m_suspendDays, days, count);
    return true;
}

void SimQuoteData::FormatDateTimeText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatDateTimeText", {stockId, timeValue});
    TimeTextBuffer full;
    // MarketTimeText fills the buffer while the arguments are being evaluated, so the copy, which
    // starts only afterwards, reads the finished text.
    CopyAsciiText(text, full, MarketTimeText(m_universe.FindById(stockId), timeValue, full));
}

void SimQuoteData::FormatDateText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatDateText", {stockId, timeValue});
    TimeTextBuffer full;
    const std::size_t length = MarketTimeText(m_universe.FindById(stockId), timeValue, full);
    // A full text has 19 characters, of which the first 10 are kept. For an unknown stock the
    // length is 0 and stays 0, so the result is empty.
    CopyAsciiText(text, full, std::min(length, kDateLength));
}

void SimQuoteData::FormatTimeText(INT64 stockId, int timeValue, wchar_t* text) {
    Note("IHostQuoteData::FormatTimeText", {stockId, timeValue});
    TimeTextBuffer full;
    const std::size_t length = MarketTimeText(m_universe.FindById(stockId), timeValue, full);
    // A length of 19 leaves 19 - 11 = 8 characters, hh:mm:ss. The comparison guards the unsigned
    // subtraction, which for length 0 would wrap to a huge number.
    CopyAsciiText(text, full + kTimeStart, length > kTimeStart ? length - kTimeStart : 0);
}

// The array stays valid until the next call (the plug-in does not free it).
void SimQuoteData::GetSubscribedList(HostSubscribedItem** items, int* count, SOCKET socket) {
    Note("IHostQuoteData::GetSubscribedList", {socket});
    NoItems(items, count);
    // m_refuseReads has no say here: subscriptions are live state of the market and do not come
    // from the history store or the reference data.
    if (items == nullptr || count == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_listLock);
    m_subscribedList.clear();
    for (const SubscriptionRecord& held : m_market.SubscriptionsOf(socket)) {
        // The braces fill the item by position, so this order has to follow that of
        // HostSubscribedItem.
        m_subscribedList.push_back({held.stockId, held.kind, held.socket});
    }
    *items = m_subscribedList.empty() ? nullptr : m_subscribedList.data();
    *count = static_cast<int>(m_subscribedList.size());
}

bool SimQuoteData::GetBatchBasic(INT64 stockId, HostBatchBasicRecord* record) {
    Note("IHostQuoteData::GetBatchBasic", {stockId});
    std::optional<BatchBasicRecord> batch = m_market.BatchBasicOf(stockId);
    // A null record and a stock without batch data fail alike, and the record is written only on
    // success.
    if (!batch || record == nullptr) {
        return false;
    }
    *record = HostBatchBasicOf(*batch);
    return true;
}

bool SimQuoteData::SetStockPush(SOCKET socket, INT64 stockId, int stockPushType, bool drop) {
    Note("IHostQuoteData::SetStockPush", {socket, stockId, stockPushType, drop ? 1 : 0});
    // The two range checks take SUB_BASIC_PRICE and SUB_BROKER_QUEUE as the lowest and highest
    // push kinds; a new kind numbered outside them would be refused here.
    if (socket <= 0 || m_universe.FindById(stockId) == nullptr || stockPushType < SUB_BASIC_PRICE ||
        stockPushType > SUB_BROKER_QUEUE) {
        return false;
    }
    m_market.SetPush(socket, stockId, stockPushType, drop);
    return true;
}

bool SimQuoteData::GetPlatesetIDs(INT64 platesetId, INT64* ids, int* count) {
    Note("IHostQuoteData::GetPlatesetIDs", {platesetId});
    // The ids are already in the host's form, so the conversion passes them through unchanged;
    // FillHostList handles the size query and the copy.
    return FillHostList(m_market.PlateListOf(PullKind::PlatesetIDs, platesetId), ids, count,
                        [](INT64 id) { return id; });
}

bool SimQuoteData::GetPlateSubIDs(INT64 plateId, INT64* ids, int* count) {
    Note("IHostQuoteData::GetPlateSubIDs", {plateId});
    return FillHostList(m_market.PlateListOf(PullKind::PlateSubIDs, plateId), ids, count,
                        [](INT64 id) { return id; });
}

bool SimQuoteData::GetBrokerQueue(INT64 stockId, HostBrokerItem* items, int* count) {
    Note("IHostQuoteData::GetBrokerQueue", {stockId});
    std::vector<BrokerEntry> queue = m_market.BrokerQueueOf(stockId);
    std::optional<std::vector<BrokerEntry>> list;
    // An empty queue is left as no list at all, so FillHostList answers false. Passing on the
    // empty vector would report success with zero entries.
    if (!queue.empty()) {
        list = std::move(queue);
    }
    return FillHostList(list, items, count, HostBrokerItemOf);
}

// Hong Kong futures trade in the Hong Kong session.
void SimQuoteData::GetGlobalState(HostGlobalStateRecord* record) {
    Note("IHostQuoteData::GetGlobalState", {});
    if (record == nullptr) {
        return;
    }
    *record = HostGlobalStateRecord{};
    // The simulated host has no login step, so both flags are set in each answer, whatever state
    // the markets are in.
    record->QuoteLogined = 1;
    record->TradeLogined = 1;
    record->MarketHK = m_market.StateOf(HOST_MARKET_HK);
    record->MarketHKFuture = m_market.StateOf(HOST_MARKET_HK);
    record->MarketUS = m_market.StateOf(HOST_MARKET_US);
    record->MarketSH = m_market.StateOf(HOST_MARKET_SH);
    record->MarketSZ = m_market.StateOf(HOST_MARKET_SZ);
    record->TimeStamp = m_market.TimeStamp();
    record->Version1 = kHostVersion[0];
    record->Version2 = kHostVersion[1];
    record->Version3 = kHostVersion[2];
}

}  // namespace hostsim
