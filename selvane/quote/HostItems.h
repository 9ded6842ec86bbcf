#pragma once
// Host records turned into the API's items, for the request handlers and the push senders that send the
// same items. Window thread (they call the host's quote data).
#include <string>

#include "platform/WinTypes.h"
#include "selvane/codecs/quote/BatchBasicRecords.h"
#include "selvane/codecs/quote/GearPriceRecords.h"
#include "selvane/codecs/quote/RTDataRecords.h"
#include "selvane/codecs/quote/TickerPriceRecords.h"
#include "selvane/hostapi/IHostQuoteData.h"

// What the host tells of a stock. described is its answer; the other members hold what it wrote (the
// preset market and empty texts where it wrote nothing).
struct HostStock {
    bool described = false;
    int market = 0;
    std::string code;  // UTF-8
    std::string name;  // UTF-8
    int lotSize = 0;
    int stockType = 0;
    int childType = 0;
    INT64 ownerId = 0;  // the underlying stock, 0 when none
};

// IHostQuoteData::GetStockInfo with every output asked, through zeroed buffers.
HostStock DescribeStock(IHostQuoteData& quoteData, INT64 stockId, int presetMarket);

// One of the host's text forms of a time value (FormatDateTimeText, FormatDateText, FormatTimeText).
using HostTimeFormat = void (IHostQuoteData::*)(INT64 stockId, int timeValue, wchar_t* text);

// The host's text of a time value in the stock's market, through a zeroed buffer.
std::wstring HostTimeText(IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId, int timeValue);
// Its date and time text (FormatDateTimeText).
std::wstring HostDateTimeText(IHostQuoteData& quoteData, INT64 stockId, int timeValue);
// The same into out, which keeps its room (for items that are refilled on every update).
void AssignHostTimeText(std::wstring& out, IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId,
                        int timeValue);

// The basic-price item of a stock without Market and StockCode; "Suspension" holds the host's trading
// state as it is.
BatchBasic_SubSnapshotArrItem BatchBasicItemOf(IHostQuoteData& quoteData, INT64 stockId,
                                               const HostBatchBasicRecord& record);

// One order-book level as the host gives it.
GearPrice_GearArrItem GearItemOf(const HostGearRecord& record);

// One tick; its time is written in the market's local time. Made, or written over an item of an earlier push.
TickerPrice_TickerArrItem TickerItemOf(const HostTickerRecord& record, int market);
void SetTickerItem(TickerPrice_TickerArrItem& item, const HostTickerRecord& record, int market);

// One intraday minute, made or written over an item of an earlier read.
RTData_RTDataArrItem RTDataItemOf(IHostQuoteData& quoteData, INT64 stockId, const HostRTDataRecord& record);
void SetRTDataItem(RTData_RTDataArrItem& item, IHostQuoteData& quoteData, INT64 stockId,
                   const HostRTDataRecord& record);

// One K-line, into a K-line item with or without "DataStatus", made or written over an item of an earlier
// read.
template <class Item>
void SetKLineItem(Item& item, IHostQuoteData& quoteData, INT64 stockId, const HostKLDataRecord& record) {
    if constexpr (requires { item.DataStatus; }) item.DataStatus = record.Status;
    AssignHostTimeText(item.Time, quoteData, &IHostQuoteData::FormatDateTimeText, stockId, record.Time);
    item.Open = record.Open;
    item.Close = record.Close;
    item.High = record.High;
    item.Low = record.Low;
    item.PERatio = record.PERatio;
    item.TurnoverRate = record.TurnoverRate;
    item.Volume = record.Volume;
    item.Turnover = record.Turnover;
}

template <class Item>
Item KLineItemOf(IHostQuoteData& quoteData, INT64 stockId, const HostKLDataRecord& record) {
    Item item;
    SetKLineItem(item, quoteData, stockId, record);
    return item;
}
