/*
 * Converts the host's raw quote records into the items the API sends. Texts are fetched from the
 * host through zeroed, fixed-size buffers that are closed with a terminator before use. Ticks and
 * intraday minutes have a Set form that overwrites an existing item and an ItemOf form that calls
 * it on a new one, so both give the same fields.
 */
#include "selvane/quote/HostItems.h"

#include "common/TimeText.h"
#include "common/Utf8.h"

namespace {

constexpr int kPriceSpreadMode = 1;

}  // namespace

HostStock DescribeStock(IHostQuoteData& quoteData, INT64 stockId, int presetMarket) {
    HostStock stock;
    // Set before the call because the host may leave it unwritten; the caller's preset then
    // remains as the market.
    stock.market = presetMarket;
    wchar_t code[HOST_CODE_UNITS] = {};
    wchar_t name[HOST_NAME_UNITS] = {};
    stock.described = quoteData.GetStockInfo(stockId, &stock.market, code, name, &stock.lotSize,
                                             &stock.stockType, &stock.childType, &stock.ownerId);
    // Ends the text even if the host filled the whole buffer, so the conversion below cannot read
    // past it.
    code[HOST_CODE_UNITS - 1] = L'\0';
    name[HOST_NAME_UNITS - 1] = L'\0';
    stock.code = WideToUtf8(code);
    stock.name = WideToUtf8(name);
    return stock;
}

std::wstring HostTimeText(IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId, int timeValue) {
    wchar_t text[HOST_TIME_TEXT_UNITS] = {};
    (quoteData.*format)(stockId, timeValue, text);
    text[HOST_TIME_TEXT_UNITS - 1] = L'\0';
    return text;
}

std::wstring HostDateTimeText(IHostQuoteData& quoteData, INT64 stockId, int timeValue) {
    return HostTimeText(quoteData, &IHostQuoteData::FormatDateTimeText, stockId, timeValue);
}

// Same steps as HostTimeText, but writes into the caller's string, so a refilled item can reuse
// its storage instead of building a new string each time.
void AssignHostTimeText(std::wstring& out, IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId,
                        int timeValue) {
    wchar_t text[HOST_TIME_TEXT_UNITS] = {};
    (quoteData.*format)(stockId, timeValue, text);
    text[HOST_TIME_TEXT_UNITS - 1] = L'\0';
    out.assign(text);
}

BatchBasic_SubSnapshotArrItem BatchBasicItemOf(IHostQuoteData& quoteData, INT64 stockId,
                                               const HostBatchBasicRecord& record) {
    BatchBasic_SubSnapshotArrItem item;
    item.Open = record.Open;
    item.LastClose = record.LastClose;
    item.CurPrice = record.CurPrice;
    item.High = record.High;
    item.Low = record.Low;
    item.Amplitude = record.Amplitude;
    item.Volume = record.Volume;
    item.Turnover = record.Turnover;
    // The host's state is passed on unchanged; CPluginBatchBasic replaces it with a 0 or 1 flag
    // afterwards.
    item.Suspension = record.TradeState;
    item.TurnoverRate = record.TurnoverRate;
    // One time value supplies both texts: the date formatter fills Date and the time formatter
    // fills Time.
    item.Date = HostTimeText(quoteData, &IHostQuoteData::FormatDateText, stockId, record.Time);
    item.Time = HostTimeText(quoteData, &IHostQuoteData::FormatTimeText, stockId, record.Time);
    item.ListTime = HostTimeText(quoteData, &IHostQuoteData::FormatDateText, stockId, record.ListTime);
    // The price step is asked for the current price, so it has to be read again whenever that
    // price changes.
    item.PriceSpread = quoteData.GetPriceSpread(stockId, record.CurPrice, kPriceSpreadMode);
    return item;
}

GearPrice_GearArrItem GearItemOf(const HostGearRecord& record) {
    return {.BuyOrder = record.BuyOrder,
            .SellOrder = record.SellOrder,
            .BuyPrice = record.BuyPrice,
            .SellPrice = record.SellPrice,
            .BuyVol = record.BuyVol,
            .SellVol = record.SellVol};
}

TickerPrice_TickerArrItem TickerItemOf(const HostTickerRecord& record, int market) {
    TickerPrice_TickerArrItem item;
    SetTickerItem(item, record, market);
    return item;
}

// Assigns the same six fields each time, so nothing of an earlier tick remains in a reused item.
void SetTickerItem(TickerPrice_TickerArrItem& item, const HostTickerRecord& record, int market) {
    item.Price = record.Price;
    item.Direction = record.Direction;
    item.Sequence = record.Sequence;
    item.Volume = record.Volume;
    item.Turnover = record.Turnover;
    // Uses the market rather than the host's formatter, so no quote data object or stock id is
    // needed here.
    FormatMarketTime(item.Time, record.Time, market);
}

RTData_RTDataArrItem RTDataItemOf(IHostQuoteData& quoteData, INT64 stockId, const HostRTDataRecord& record) {
    RTData_RTDataArrItem item;
    SetRTDataItem(item, quoteData, stockId, record);
    return item;
}

// Item may still hold an earlier minute; a field added to the record conversion must be assigned
// here too, or the old value would stay.
void SetRTDataItem(RTData_RTDataArrItem& item, IHostQuoteData& quoteData, INT64 stockId,
                   const HostRTDataRecord& record) {
    item.DataStatus = record.Status;
    AssignHostTimeText(item.Time, quoteData, &IHostQuoteData::FormatDateTimeText, stockId, record.Time);
    item.OpenedMins = record.OpenedMins;
    item.CurPrice = record.CurPrice;
    item.LastClose = record.LastClose;
    item.AvgPrice = record.AvgPrice;
    item.Volume = record.Volume;
    item.Turnover = record.Turnover;
}
