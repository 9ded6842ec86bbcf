#pragma once
// Host records turned into the API's items, for the request handlers and the push senders that send the
// same items. Window thread (they call the host's quote data).
#include <string>

#include "selvane/codecs/quote/BatchBasicRecords.h"
#include "selvane/hostapi/IHostQuoteData.h"

// One of the host's text forms of a time value (FormatDateTimeText, FormatDateText, FormatTimeText).
using HostTimeFormat = void (IHostQuoteData::*)(INT64 stockId, int timeValue, wchar_t* text);

// The host's text of a time value in the stock's market, through a zeroed buffer.
std::wstring HostTimeText(IHostQuoteData& quoteData, HostTimeFormat format, INT64 stockId, int timeValue);

// The basic-price item of a stock without Market and StockCode; "Suspension" holds the host's trading
// state as it is.
BatchBasic_SubSnapshotArrItem BatchBasicItemOf(IHostQuoteData& quoteData, INT64 stockId,
                                               const HostBatchBasicRecord& record);
