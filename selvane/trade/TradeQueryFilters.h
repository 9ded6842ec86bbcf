#pragma once
// The filters of the trade queries: the comma lists of the requests (stock types, statuses, stock codes)
// read once per answer, the profit/loss ratio range of the position query, and the tests each listed item
// must pass. Window thread.
#include <cstdint>
#include <set>
#include <string>

#include "platform/WinTypes.h"
#include "selvane/codecs/trade/TradeItemRecords.h"

class IHostQuoteData;

// Decimal pieces between commas; empty pieces are skipped and a piece without digits reads 0. An empty text
// gives an empty set, which filters nothing.
std::set<std::int32_t> ParseIntList(const std::string& text);

// Stock codes between commas, trimmed of white space. A non-empty text always holds the empty code as well,
// so that an item without a code passes; an empty text gives an empty set, which filters nothing.
std::set<std::wstring> ParseCodeList(const std::string& text);

// Bounds of the profit/loss ratio in hundred-thousandths; an empty text is no bound.
struct PLRatioRange {
    bool hasMin = false;
    bool hasMax = false;
    std::int32_t min = 0;
    std::int32_t max = 0;
};
PLRatioRange ParsePLRatioRange(const std::string& minText, const std::string& maxText);

// Where a position's stock type is read: the host's quote data (may be null) and the market number of the
// codes.
struct StockTypeSource {
    IHostQuoteData* quoteData = nullptr;
    int market = 0;
};

// The ratio and code tests first; the stock type, which costs two host calls, only when a type list without
// 0 is given. A stock whose type cannot be read passes.
bool MatchPositionFilter(const QueryHKPosition_HKPositionArrItem& item, const PLRatioRange& range,
                         const std::set<std::int32_t>& types, const std::set<std::wstring>& codes,
                         const StockTypeSource& source);

// orderId 0 is no order id test.
bool MatchOrderFilter(const QueryHKOrder_HKOrderArrItem& item, INT64 orderId,
                      const std::set<std::int32_t>& statuses, const std::set<std::wstring>& codes);

// Either history order item (the US one lacks the error code, which is not tested).
bool MatchHisOrderFilter(const QueryUSHisOrder_USOrderArrItem& item, const std::set<std::int32_t>& statuses,
                         const std::set<std::wstring>& codes);

// An empty set or one that holds the code.
bool MatchCodeFilter(const std::wstring& code, const std::set<std::wstring>& codes);
