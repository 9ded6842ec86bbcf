#include "selvane/quote/HostItems.h"

namespace {

constexpr int kPriceSpreadMode = 1;

}  // namespace

std::wstring HostTimeText(IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId, int timeValue) {
    wchar_t text[HOST_TIME_TEXT_UNITS] = {};
    (quoteData.*format)(stockId, timeValue, text);
    text[HOST_TIME_TEXT_UNITS - 1] = L'\0';
    return text;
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
    item.Suspension = record.TradeState;
    item.TurnoverRate = record.TurnoverRate;
    item.Date = HostTimeText(quoteData, &IHostQuoteData::FormatDateText, stockId, record.Time);
    item.Time = HostTimeText(quoteData, &IHostQuoteData::FormatTimeText, stockId, record.Time);
    item.ListTime = HostTimeText(quoteData, &IHostQuoteData::FormatDateText, stockId, record.ListTime);
    item.PriceSpread = quoteData.GetPriceSpread(stockId, record.CurPrice, kPriceSpreadMode);
    return item;
}
