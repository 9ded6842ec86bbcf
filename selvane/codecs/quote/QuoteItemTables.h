#pragma once
// Field tables of the quote item records that several quote messages share.
#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/quote/QuoteItemRecords.h"

inline constexpr ProtoField<QuoteStockItem> kQuoteStockItemFields[] = {
    {"Market", &QuoteStockItem::Market},
    {"StockCode", &QuoteStockItem::StockCode},
};
